/*
 * Switching the program identity moves both the settings hive path and the state folder under a
 * folder with the new program's name. The config and state homes point at temporary folders while
 * the test runs.
 */
#include "platform/ProgramIdentity.h"

#include "app/ProductNames.h"
#include "platform/HiveFile.h"
#include "platform/StateFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Another program on the same platform code keeps its files in folders of its own.
TEST(ProgramIdentityTest, SettingsAndStateGoToTheProgramsFolders) {
    const zuvtest::ScopedConfigHome config;
    const zuvtest::ScopedStateHome state;
    SetProgramIdentity({"other-program", "Other"});
    const std::string hive = hivefile::PathNow();
    const std::string folder = StateFolder();
    // The product identity is restored before the checks, so later tests see the product's folders
    // again.
    SetProgramIdentity(ProductIdentity());
    EXPECT_EQ(hive, config.Path().string() + "/other-program/user.reg");
    EXPECT_EQ(folder, state.Path().string() + "/other-program");
    EXPECT_EQ(hivefile::PathNow(), config.Path().string() + "/zuvedit/user.reg");
    EXPECT_EQ(StateFolder(), state.Path().string() + "/zuvedit");
}

} // namespace
