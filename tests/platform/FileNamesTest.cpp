/*
 * Table-driven checks that a path splits into file name, folder and extension, and that JoinPath
 * puts one slash between folder and name. The cases fix the edge rules: the root keeps its "/", a
 * doubled slash stays with the folder, a trailing slash is dropped from the folder, only the last
 * dot counts, and a name starting with a dot is all extension. Japanese names split in the same
 * way.
 */
#include "platform/FileNames.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* fileName;
    const char* dir;
    const char* ext;
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class FileNamesTest : public testing::TestWithParam<PathCase> {};

TEST_P(FileNamesTest, SplitsPath) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileNamesTest,
    testing::Values(PathCase{"Absolute", "/a/b.txt", "b.txt", "/a", ".txt"},
                    PathCase{"InRoot", "/b.txt", "b.txt", "/", ".txt"},
                    PathCase{"Relative", "b.txt", "b.txt", "", ".txt"},
                    PathCase{"NoExtension", "a/b", "b", "a", ""},
                    PathCase{"DoubleSlash", "a//b", "b", "a//", ""},
                    PathCase{"DotInFolder", "/a.d/b", "b", "/a.d", ""},
                    PathCase{"TwoExtensions", "x.tar.gz", "x.tar.gz", "", ".gz"},
                    PathCase{"DotFile", "/a/.profile", ".profile", "/a", ".profile"},
                    PathCase{"TrailingSlash", "/a/", "", "/a", ""},
                    PathCase{"Empty", "", "", "", ""},
                    PathCase{"Japanese", "/漢字.テキスト", "漢字.テキスト", "/", ".テキスト"}),
    zuvtest::CaseName());

TEST(JoinPathTest, PutsOneSlashBetween) {
    EXPECT_EQ(JoinPath("/a", "b.txt"), "/a/b.txt");
    EXPECT_EQ(JoinPath("/a/", "b.txt"), "/a/b.txt");
    // A folder that already ends in a slash gets no second one, so "/" and "b.txt" give "/b.txt".
    EXPECT_EQ(JoinPath("/", "b.txt"), "/b.txt");
    EXPECT_EQ(JoinPath("a", "漢字"), "a/漢字");
}

TEST(JoinPathTest, UndoesTheSplitOfAPathInAFolder) {
    // Every path listed has a folder part; JoinPath with an empty folder is not checked here.
    for (const char* path : {"/a/b.txt", "/b.txt", "a/b", "/a.d/b"}) {
        EXPECT_EQ(JoinPath(ExtractFileDir(path), ExtractFileName(path)), path) << path;
    }
}

} // namespace
