/*
 * Checks the about box through the single TZuvAboutBoxForm found among the application's top-level
 * widgets. It covers the box's texts, size and icon, that it shows without being modal, how it
 * closes, and that each label fits its text. SetUp requires that form to exist as soon as the
 * fixture's ZuvAboutBox is constructed. Later Show calls must reuse that form rather than add
 * another. The label cases pick a label through a pointer to member, so one parameterized test
 * runs against each of them.
 */
#include "tests/support/CaseName.h"
#include "ui/ZuvAboutBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Keeps only the top-level widgets whose dynamic_cast to TZuvAboutBoxForm succeeds, so the
// vector's size shows whether more than one about form exists.
std::vector<TZuvAboutBoxForm*> AboutForms() {
    std::vector<TZuvAboutBoxForm*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TZuvAboutBoxForm*>(widget)) {
            forms.push_back(form);
        }
    }
    return forms;
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // aboutBox is built before SetUp runs, so the form must already exist before any Show. A
        // fatal failure here skips the test body, so form is never used while null.
        ASSERT_EQ(AboutForms().size(), 1u);
        form = AboutForms().front();
    }
    ZuvAboutBox aboutBox{nullptr};
    TZuvAboutBoxForm* form = nullptr;
};

TEST_F(AboutBoxTest, ShowsModelesslyWithItsTexts) {
    EXPECT_FALSE(form->isVisible());
    aboutBox.Show();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    // With no active modal widget, other windows stay usable while the box is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Z.U.V.Editorちゃん ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(form->size(), QSize(298, 195));
    EXPECT_EQ(form->ProductName->text(), QStringLiteral("Z.U.V.Editorちゃん"));
    EXPECT_EQ(form->Version->text(), QStringLiteral("Version β7"));
    // Line breaks are turned into spaces, so the label may break the sentence wherever it likes,
    // provided the break stands where the sentence has a space.
    EXPECT_EQ(form->Comments->text().replace(u'\n', u' '),
              QStringLiteral("このプログラムは Z.U.V.Editorちゃん のβバージョンです。"))
        << "lines break only at its spaces";
    EXPECT_FALSE(form->Copyright->text().isEmpty());
    // A 64x56 pixmap shows the picture was found. The label is one pixel larger each way and
    // scales its contents, so the picture is stretched to fill it.
    EXPECT_EQ(form->ProgramIcon->pixmap().size(), QSize(64, 56)) << "the picture must load";
    EXPECT_EQ(form->ProgramIcon->size(), QSize(65, 57));
    EXPECT_TRUE(form->ProgramIcon->hasScaledContents());
    form->OKButton->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AboutBoxTest, ShowingAgainKeepsOneForm) {
    aboutBox.Show();
    aboutBox.Show();
    EXPECT_EQ(AboutForms().size(), 1u);
    EXPECT_TRUE(form->isVisible());
    // Closing only hides the form, so the next Show must make the same form visible again and the
    // count stays at one.
    form->close();
    EXPECT_FALSE(form->isVisible());
    aboutBox.Show();
    EXPECT_TRUE(form->isVisible()) << "the close box only hides it";
    EXPECT_EQ(AboutForms().size(), 1u);
    form->close();
}

TEST_F(AboutBoxTest, EnterClosesAndEscapeDoesNothing) {
    aboutBox.Show();
    // Escape leaves the box open; Return ends it like the OK button.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
}

// Every text shows whole at the form's font: each line fits its label, and the
// label does not wrap it further, which would break a word such as "バージョン".
struct LabelCase {
    const char* name;
    // Pointer to the form's member to check; form->*label resolves it against the live form. lines
    // is how many '\n'-separated lines the text must have.
    QLabel* TZuvAboutBoxForm::*label;
    int lines;
    friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }
};

class AboutBoxLabelTest : public AboutBoxTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(AboutBoxLabelTest, TextFitsWithoutBreakingAWord) {
    aboutBox.Show();
    // Showing first lets the layout give the label its real size before contentsRect is measured.
    const QLabel* label = form->*GetParam().label;
    const QFontMetrics metrics = label->fontMetrics();
    const QStringList lines = label->text().split(u'\n');
    EXPECT_EQ(lines.size(), GetParam().lines);
    EXPECT_FALSE(label->wordWrap());
    for (const QString& line : lines) {
        // With wordWrap off, a line wider than the contents rect would be cut off rather than
        // wrapped, so every line must fit.
        EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width())
            << line.toStdString();
    }
    // The stacked lines must fit the height too. For example, Comments has two lines and needs
    // twice the font's line spacing.
    EXPECT_LE(static_cast<int>(lines.size()) * metrics.lineSpacing(),
              label->contentsRect().height());
    form->close();
}

// Comments is the only label whose text is split over two lines.
INSTANTIATE_TEST_SUITE_P(Labels, AboutBoxLabelTest,
                         ::testing::Values(LabelCase{"ProductName", &TZuvAboutBoxForm::ProductName,
                                                     1},
                                           LabelCase{"Version", &TZuvAboutBoxForm::Version, 1},
                                           LabelCase{"Copyright", &TZuvAboutBoxForm::Copyright, 1},
                                           LabelCase{"Comments", &TZuvAboutBoxForm::Comments, 2}),
                         zuvtest::CaseName());

} // namespace
