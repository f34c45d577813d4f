// The tests' main: the product's names given to platform/ as its programs give them, so
// that settings and kept files go where the tests' own folders expect them.
#include "app/ProductNames.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    SetProgramIdentity(ProductIdentity());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
