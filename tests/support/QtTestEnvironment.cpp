// One QApplication for the whole GUI test run, and a state folder for each test: an editor
// keeps journals of unsaved changes there, never in the user's, and one test's journals are
// never offered in the next.
#include "platform/TApplication.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "platform_gui_test";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
        Application->Initialize();
    }
    void TearDown() override {
        Application->DestroyForms();
        delete application;
    }

private:
    QApplication* application = nullptr;
};

class StateHomePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        stateHome = std::make_unique<zuvtest::ScopedStateHome>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { stateHome.reset(); }

private:
    std::unique_ptr<zuvtest::ScopedStateHome> stateHome;
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
[[maybe_unused]] const bool kStateHomes = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateHomePerTest);
    return true;
}();

} // namespace
