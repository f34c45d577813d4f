// zuvedit's command line: the file to open, and --help and --version answered by the real
// program before any window.
#include "app/EditorCommandLine.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

// The process environment, which Environment walks to pass the test's own variables on to the
// spawned program.
extern char** environ;

namespace {

using Kind = EditorCommandLine::Kind;

// One command line and what parsing must give for it; PrintTo prints only the name, so a failing
// case is reported by its name rather than by its vectors.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    Kind kind;
    std::vector<std::string> files;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class Parsing : public testing::TestWithParam<ParseCase> {};

// Kind and files are both compared, so a question must also leave no files: "help after a file"
// parses "a.txt" yet expects an empty list.
TEST_P(Parsing, GivesTheQuestionOrTheFiles) {
    const EditorCommandLine command = ParseEditorCommandLine(GetParam().args);
    EXPECT_EQ(command.kind, GetParam().kind);
    EXPECT_EQ(command.files, GetParam().files);
}

// "--" ends the options, so after it "--help" is a file, and in {"--", "--", "--version"} only the
// first "--" is taken, giving the files {"--", "--version"}. "./--help" is a file because it does
// not begin with a dash.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Parsing,
    testing::Values(
        ParseCase{"nothing", {}, Kind::Edit, {}},
        ParseCase{"a file", {"a.txt"}, Kind::Edit, {"a.txt"}},
        ParseCase{"help", {"--help"}, Kind::Help, {}},
        ParseCase{"version", {"--version"}, Kind::Version, {}},
        ParseCase{"help after a file", {"a.txt", "--help"}, Kind::Help, {}},
        ParseCase{"the first question is answered", {"--version", "--help"}, Kind::Version, {}},
        ParseCase{"a file named --help after --", {"--", "--help"}, Kind::Edit, {"--help"}},
        ParseCase{"a file named --help by its folder", {"./--help"}, Kind::Edit, {"./--help"}},
        ParseCase{
            "a second -- is a file", {"--", "--", "--version"}, Kind::Edit, {"--", "--version"}}),
    zuvtest::CaseName());

TEST(Usage, NamesTheFileAndHowToOpenOneNamedLikeAnOption) {
    const std::string_view usage = kEditorUsage;
    EXPECT_TRUE(usage.starts_with("usage: zuvedit [FILE]\n")) << usage;
    EXPECT_NE(usage.find("zuvedit -- FILE"), std::string_view::npos) << usage;
}

struct Outcome {
    int status; // the exit status, -1 after a signal
    std::string out;
    std::string err;
};

// The strings as exec takes them, ended by a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    // The pointers point into the strings' own buffers, so strings must outlive them and must not
    // be resized while they are in use.
    std::vector<char*> pointers;
    for (std::string& string : strings) {
        pointers.push_back(string.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Ours: the Qt platform named and settings and state in dir; the rest as the tests have it.
std::vector<std::string> Environment(const zuvtest::TempDir& dir, const std::string& platform) {
    // Ours come first, and any inherited variable of the same name is dropped below, so ours
    // replace what the tests run with rather than being duplicated.
    const std::vector<std::string> ours = {"QT_QPA_PLATFORM=" + platform,
                                           "XDG_CONFIG_HOME=" + dir.File("config"),
                                           "XDG_STATE_HOME=" + dir.File("state")};
    std::vector<std::string> env = ours;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        // The name keeps its '=', so "QT_QPA_PLATFORM=" matches only that variable and not a
        // longer name that begins with it. An entry without '=' gives npos + 1 == 0, an empty name
        // that each of ours starts with, so it is dropped.
        const std::string_view name = variable.substr(0, variable.find('=') + 1);
        if (std::none_of(ours.begin(), ours.end(),
                         [name](const std::string& set) { return set.starts_with(name); })) {
            env.emplace_back(variable);
        }
    }
    return env;
}

// This build's zuvedit, standard output and error to files in dir.
Outcome RunZuvedit(const zuvtest::TempDir& dir, const std::vector<std::string>& args,
                   const std::string& platform) {
    const std::string bin = zuvtest::BinDir() + "/zuvedit";
    std::vector<std::string> argv = {bin};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Environment(dir, platform);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so no read by the program can wait on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir.File("out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.File("err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so bin is the full path. Each Pointers temporary lives
    // until the end of this full expression, which keeps both arrays valid through the call.
    const int spawned = posix_spawn(&pid, bin.c_str(), &actions, nullptr, Pointers(argv).data(),
                                    Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    int raw = 0;
    // When spawning failed, pid is not a child, and the short circuit keeps waitpid from being
    // called.
    if (spawned != 0 || waitpid(pid, &raw, 0) != pid) {
        ADD_FAILURE() << "zuvedit did not run";
        return {-1, "", ""};
    }
    // The files are read only after waitpid, when the child has ended and written all it will
    // write.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, zuvtest::ReadBytes(dir.File("out.txt")),
            zuvtest::ReadBytes(dir.File("err.txt"))};
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class Answers : public testing::TestWithParam<AnswerCase> {};

// Qt cannot start on the first platform: an answer that waited for Qt fails there at once
// instead of opening a window on the second.
TEST_P(Answers, OnStandardOutputBeforeQtStarts) {
    // Each platform gets a fresh TempDir, so configuration, state and output files from the first
    // run cannot reach the second.
    for (const char* platform : {"no-such-platform", "offscreen"}) {
        const zuvtest::TempDir dir;
        const Outcome run = RunZuvedit(dir, GetParam().args, platform);
        EXPECT_EQ(run.status, 0) << platform << ": " << run.err;
        EXPECT_EQ(run.out, GetParam().out) << platform;
        EXPECT_EQ(run.err, "") << platform;
    }
}

// ZUV_VERSION is pasted as a string literal between "zuvedit " and the newline. "help after a
// file" names a file that does not exist, and the answer must still come with nothing on standard
// error.
INSTANTIATE_TEST_SUITE_P(
    Program, Answers,
    testing::Values(AnswerCase{"help", {"--help"}, kEditorUsage},
                    AnswerCase{"version", {"--version"}, "zuvedit " ZUV_VERSION "\n"},
                    AnswerCase{"help after a file", {"missing.txt", "--help"}, kEditorUsage}),
    zuvtest::CaseName());

} // namespace
