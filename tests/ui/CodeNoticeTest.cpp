// The code confirmation's notice: the path on one line, elided in
// the middle when it is too long, and the two lines after it always visible.
#include "tests/support/CaseName.h"
#include "tests/support/ModalDriver.h"
#include "ui/ZuvExtensionSelector.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A path of exactly 300 bytes: Japanese folder names and an ASCII file name.
std::string LongPath() {
    // Each folder adds 37 bytes: a slash plus twelve 3-byte UTF-8 characters. The loop goes 10,
    // 47, 84, 121, 158, 195, 232, 269 and stops, since 269 + 37 is not below 280.
    std::string path = "/home/user";
    while (path.size() + 37 < 280) {
        path += "/とても長いフォルダの名前"; // 1 + 12 * 3 bytes
    }
    path += "/";
    // After the slash the path is 270 bytes, so 300 - 270 - 4 = 26 x's come before the 4-byte
    // ".txt".
    path += std::string(300 - path.size() - 4, 'x') + ".txt";
    return path;
}

struct NoticeCase {
    const char* name;
    std::string path;
    bool save;
    bool elided;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

// Copy of the label's state taken while the dialog is open, so it can be checked after the run
// returns. wraps starts true, so a snapshot that was never taken fails the no-wrap check.
struct Shown {
    QString text;
    QString toolTip;
    int width = 0;
    int height = 0;
    bool wraps = true;
    QFontMetrics metrics{QFont()};
};

// Builds the notice as three lines: the path followed by " の", the fixed request and a tail that
// depends on save. The driver callback copies the label and cancels, which ends the run.
Shown ShowNotice(const NoticeCase& c) {
    const std::string tail = c.save ? "保存するよ。" : "読み込むよ。";
    const std::string notice = c.path + " の\n漢字コードを指定してね。\n" + tail;
    ZuvExtensionSelector selector(nullptr);
    zuvtest::ModalDriver driver;
    Shown shown;
    driver.When<TZuvExtensionSelectForm>([&](TZuvExtensionSelectForm* form) {
        const QLabel* label = form->NoticeLabel;
        shown = {label->text(),
                 label->toolTip(),
                 label->contentsRect().width(),
                 label->contentsRect().height(),
                 label->wordWrap(),
                 label->fontMetrics()};
        form->CancelButton->click();
    });
    // Saving and opening go through separate entry points, and each is checked.
    if (c.save) {
        selector.ExecuteForSave(notice);
    } else {
        selector.ExecuteForOpen(notice);
    }
    return shown;
}

class CodeNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(CodeNoticeTest, ShowsThePathOnOneLineAndBothLinesBelowIt) {
    const NoticeCase& c = GetParam();
    const Shown shown = ShowNotice(c);
    const QStringList lines = shown.text.split(u'\n');
    // ASSERT rather than EXPECT, since lines[1] and lines[2] are read next.
    ASSERT_EQ(lines.size(), 3) << shown.text.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("漢字コードを指定してね。"));
    EXPECT_EQ(lines[2], c.save ? QStringLiteral("保存するよ。") : QStringLiteral("読み込むよ。"));
    EXPECT_FALSE(shown.wraps);
    for (const QString& line : lines) {
        EXPECT_LE(shown.metrics.horizontalAdvance(line), shown.width) << line.toStdString();
    }
    // All three lines fit the label's height.
    EXPECT_LE(
        shown.metrics.boundingRect(QRect(0, 0, shown.width, 1000), Qt::AlignHCenter, shown.text)
            .height(),
        shown.height);

    const QString path = QString::fromStdString(c.path);
    // A short path appears exactly as given, and no tool tip is set.
    if (!c.elided) {
        EXPECT_EQ(lines[0], path + QStringLiteral(" の"));
        EXPECT_TRUE(shown.toolTip.isEmpty());
        return;
    }
    // The start and the end of the path stay, the middle gives way.
    const qsizetype ellipsis = lines[0].indexOf(QChar(0x2026));
    ASSERT_GT(ellipsis, 5) << lines[0].toStdString();
    EXPECT_TRUE(path.startsWith(lines[0].left(ellipsis))) << lines[0].toStdString();
    const QString end = lines[0].mid(ellipsis + 1);
    // The text after the ellipsis must keep the file's extension and " の". chopped(2) drops " の",
    // so what is left must be the path's own tail.
    ASSERT_TRUE(end.endsWith(QStringLiteral(".txt の"))) << lines[0].toStdString();
    EXPECT_TRUE(path.endsWith(end.chopped(2))) << lines[0].toStdString();
    // The tool tip carries the whole notice with the path unelided.
    EXPECT_EQ(shown.toolTip.toStdString(), c.path + " の\n漢字コードを指定してね。\n" +
                                               (c.save ? "保存するよ。" : "読み込むよ。"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CodeNoticeTest,
    ::testing::Values(NoticeCase{"ShortPathForSave", "/tmp/a.txt", true, false},
                      NoticeCase{"ShortPathForOpen", "/tmp/日本語.txt", false, false},
                      NoticeCase{"LongPathForSave", LongPath(), true, true},
                      NoticeCase{"LongPathForOpen", LongPath(), false, true},
                      NoticeCase{"LongAsciiPath", "/" + std::string(295, 'a') + ".txt", true,
                                 true}),
    zuvtest::CaseName());

// Guards LongPath's arithmetic, on which the elided cases depend.
TEST(CodeNoticeLengthTest, TheLongPathHas300Bytes) {
    EXPECT_EQ(LongPath().size(), 300u);
}

// A line break in a file name does not push the last lines out.
TEST(CodeNoticeLengthTest, ALineBreakInTheNameIsShownOnTheFirstLine) {
    // The newline inside the name appears as the literal text "\x0A", so the notice still has
    // exactly three lines.
    const Shown shown = ShowNotice({"", "/tmp/a\nb.txt", true, false});
    EXPECT_EQ(shown.text,
              QStringLiteral("/tmp/a\\x0Ab.txt の\n漢字コードを指定してね。\n保存するよ。"));
}

} // namespace
