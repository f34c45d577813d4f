/*
 * Tests the question, tell and notice forms that ZuvMessageBox shows. AskYesNo and Tell run the
 * question form modally, so each test registers a ModalDriver handler that checks the form and
 * then closes it, and a return value or the asked and told flags prove that the handler ran. The
 * notice form does not block: NoticeTest finds it among the top-level widgets when the fixture is
 * built and checks it around ShowNotice and HideNotice. After Tell, the form is expected to return
 * to its question layout.
 */
#include "tests/support/CaseName.h"
#include "tests/support/ModalDriver.h"
#include "ui/ZuvMessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

const AnsiString kQuestion = "更新されてるよ。\n保存する？";

// Compares the centre of the form's frame with the centre of the primary screen's available area,
// allowing a Manhattan distance of 4. An offset of (2, 2) passes and (3, 2) fails.
void ExpectCentred(const QWidget* form) {
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint formCentre = form->frameGeometry().center();
    EXPECT_LE((screenCentre - formCentre).manhattanLength(), 4);
}

// answer closes the form in one particular way, and expected is what AskYesNo must then return.
struct QuestionCase {
    const char* name;
    std::function<void(TZuvMessageBoxFormYN*)> answer;
    ZuvAnswer expected;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionTest, GivesTheAnswerOfEachWayOfClosing) {
    ZuvMessageBox messageBox(nullptr);
    zuvtest::ModalDriver driver;
    bool asked = false;
    driver.When<TZuvMessageBoxFormYN>([&](TZuvMessageBoxFormYN* form) {
        asked = true;
        EXPECT_EQ(form->NoticeLabel->text(), QString::fromUtf8(kQuestion.c_str()));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Z.U.V.Editorちゃん MessageBox"));
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Yes must have focus, which the Enter case relies on when it sends Return to the focus
        // widget.
        EXPECT_EQ(form->focusWidget(), form->YesButton);
        ExpectCentred(form);
        GetParam().answer(form);
    });
    EXPECT_EQ(messageBox.AskYesNo(kQuestion), GetParam().expected);
    EXPECT_TRUE(asked);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuestionTest,
    ::testing::Values(
        QuestionCase{"Yes", [](TZuvMessageBoxFormYN* f) { f->YesButton->click(); }, AnswerYes},
        QuestionCase{"No", [](TZuvMessageBoxFormYN* f) { f->NoButton->click(); }, AnswerNo},
        QuestionCase{"CloseBox", [](TZuvMessageBoxFormYN* f) { f->close(); }, AnswerNo},
        QuestionCase{"Enter",
                     [](TZuvMessageBoxFormYN* form) {
                         QTest::keyClick(form->focusWidget(), Qt::Key_Return);
                     },
                     AnswerYes},
        QuestionCase{"Escape",
                     [](TZuvMessageBoxFormYN* f) {
                         // Escape must leave the form open, so the form must still be visible
                         // afterwards. No is then clicked so that AskYesNo returns.
                         QTest::keyClick(f, Qt::Key_Escape);
                         EXPECT_TRUE(f->isVisible());
                         f->NoButton->click();
                     },
                     AnswerNo}),
    zuvtest::CaseName());

// The first run moves focus to No before clicking it. The second run pressing Return and getting
// Yes shows that focus was put back on Yes.
TEST(Question, IsReusedAndFocusesYesEachTime) {
    ZuvMessageBox messageBox(nullptr);
    zuvtest::ModalDriver driver;
    TZuvMessageBoxFormYN* first = nullptr;
    driver.When<TZuvMessageBoxFormYN>([&](TZuvMessageBoxFormYN* form) {
        first = form;
        form->NoButton->setFocus();
        form->NoButton->click();
    });
    EXPECT_EQ(messageBox.AskYesNo("一つめ"), AnswerNo);
    driver.When<TZuvMessageBoxFormYN>([&](TZuvMessageBoxFormYN* form) {
        // The same pointer shows that the form is kept between calls rather than built again.
        EXPECT_EQ(form, first);
        EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("二つめ"));
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(messageBox.AskYesNo("二つめ"), AnswerYes);
}

struct TellCase {
    const char* name;
    AnsiString text;
    std::function<void(TZuvMessageBoxFormYN*)> close;
};

void PrintTo(const TellCase& c, std::ostream* os) {
    *os << c.name;
}

class TellTest : public ::testing::TestWithParam<TellCase> {};

// The question form tells, with "うん" alone in the middle under the whole text, and is the
// question again afterwards.
TEST_P(TellTest, ShowsTheTextWithYesOnlyThenAsksAsBefore) {
    ZuvMessageBox messageBox(nullptr);
    zuvtest::ModalDriver driver;
    bool told = false;
    driver.When<TZuvMessageBoxFormYN>([&](TZuvMessageBoxFormYN* form) {
        told = true;
        const QLabel* label = form->NoticeLabel;
        EXPECT_EQ(label->text(), QString::fromUtf8(GetParam().text.c_str()));
        EXPECT_TRUE(form->YesButton->isVisible());
        EXPECT_FALSE(form->NoButton->isVisible());
        EXPECT_EQ(form->focusWidget(), form->YesButton);
        // Yes is centred: its centre x must equal half the form width, using integer division.
        EXPECT_EQ(form->YesButton->geometry().center().x(), form->width() / 2);
        // heightForWidth gives the height that the wrapped text needs at the label's width, so the
        // button must start below the whole text, including in the long-path case.
        EXPECT_GE(form->YesButton->y(), label->y() + label->heightForWidth(label->width()));
        EXPECT_LE(form->YesButton->geometry().bottom(), form->height());
        ExpectCentred(form);
        GetParam().close(form);
    });
    messageBox.Tell(GetParam().text);
    EXPECT_TRUE(told);
    driver.When<TZuvMessageBoxFormYN>([&](TZuvMessageBoxFormYN* form) {
        EXPECT_TRUE(form->NoButton->isVisible());
        // After Tell, the next question must bring back the fixed layout: a form of 307×77, Yes at
        // (72, 48) sized 75×25, and a label of 305×65.
        EXPECT_EQ(form->size(), QSize(307, 77));
        EXPECT_EQ(form->YesButton->geometry(), QRect(72, 48, 75, 25));
        EXPECT_EQ(form->NoticeLabel->size(), QSize(305, 65));
        ExpectCentred(form);
        form->NoButton->click();
    });
    EXPECT_EQ(messageBox.AskYesNo(kQuestion), AnswerNo);
}

// The third text is long enough to wrap onto more lines, and the layout checks must still hold for
// it.
INSTANTIATE_TEST_SUITE_P(
    Texts, TellTest,
    ::testing::Values(
        TellCase{
            "TwoLinesEnter", "保存できなかったよ。\n（/etc/a.txt: 許可がありません）",
            [](TZuvMessageBoxFormYN* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Return); }},
        TellCase{"TwoLinesCloseBox", "開けなかったよ。\n（/dev/zero: 普通のファイルじゃないよ）",
                 [](TZuvMessageBoxFormYN* f) { f->close(); }},
        TellCase{"LongPathMakesItTaller",
                 "開けなかったよ。\n（/home/user/とても 長い 名前の フォルダ/その 中の また "
                 "長い 名前の フォルダ/ずっと 奥の ファイル.txt: 許可がありません）",
                 [](TZuvMessageBoxFormYN* f) { f->YesButton->click(); }}),
    zuvtest::CaseName());

// Records the text the notice had each time its label was painted.
class PaintRecorder : public QObject {
public:
    // Only the label passed in is watched, and the filter is installed on construction.
    explicit PaintRecorder(QLabel* watched) : label(watched) { label->installEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label && event->type() == QEvent::Paint) {
            painted << label->text();
        }
        // Returns false so that each paint still reaches the label; the filter only records.
        return false;
    }

private:
    QLabel* label;
};

// Unlike a visibility-checked lookup, this returns the first form of the type even while it is
// hidden, because the notice form is expected to exist before any ShowNotice.
TZuvMessageBoxForm* NoticeForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TZuvMessageBoxForm*>(widget)) {
            return form;
        }
    }
    return nullptr;
}

class NoticeTest : public ::testing::Test {
protected:
    ZuvMessageBox messageBox{nullptr};
    // Initialised after messageBox because it is declared after it, so the lookup runs once the
    // message box exists.
    TZuvMessageBoxForm* form = NoticeForm();
};

TEST_F(NoticeTest, IsABorderlessTopmostCentredPanel) {
    ASSERT_NE(form, nullptr);
    // The form stays hidden until the first ShowNotice.
    EXPECT_FALSE(form->isVisible());
    messageBox.ShowNotice("a.txt\nを、読み込み中で～す");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->size(), QSize(485, 67));
    EXPECT_EQ(form->MessageGroupBox->title(), QStringLiteral(" Z.U.V.Editorちゃん "));
    EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("a.txt\nを、読み込み中で～す"));
    // Only the horizontal bits are compared, so the vertical alignment is left free.
    EXPECT_EQ(form->NoticeLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    ExpectCentred(form);
    messageBox.HideNotice();
}

TEST_F(NoticeTest, IsPaintedBeforeShowNoticeReturns) {
    ASSERT_NE(form, nullptr);
    PaintRecorder recorder(form->NoticeLabel);
    messageBox.ShowNotice("一つめ");
    // The paint must already be recorded when ShowNotice returns, so ShowNotice itself has to get
    // the label painted.
    EXPECT_TRUE(recorder.painted.contains(QStringLiteral("一つめ")));
    // A second ShowNotice while the form is shown must replace the text and be painted in the same
    // way.
    messageBox.ShowNotice("二つめ");
    EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("二つめ"));
    EXPECT_TRUE(recorder.painted.contains(QStringLiteral("二つめ")));
    EXPECT_TRUE(form->isVisible());
    messageBox.HideNotice();
}

TEST_F(NoticeTest, HideNoticeHidesAndDoesNothingWhenHidden) {
    ASSERT_NE(form, nullptr);
    // Hiding before any show, and hiding twice, must leave the form hidden, and a later show must
    // still work.
    messageBox.HideNotice();
    EXPECT_FALSE(form->isVisible());
    messageBox.ShowNotice("読み込み中");
    messageBox.HideNotice();
    EXPECT_FALSE(form->isVisible());
    messageBox.HideNotice();
    EXPECT_FALSE(form->isVisible());
    messageBox.ShowNotice("もう一度");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("もう一度"));
    messageBox.HideNotice();
}

} // namespace
