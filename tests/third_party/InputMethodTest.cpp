// The input method's segments while composing: patch 0021 (ime-segments-told-apart).
#include <Qsci/qsciscintillabase.h>

#include <QBrush>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <gtest/gtest.h>

namespace {

constexpr int kInput = QsciScintillaBase::INDIC_IME;
constexpr int kTarget = QsciScintillaBase::INDIC_IME + 1;
constexpr int kConverted = QsciScintillaBase::INDIC_IME + 2;

QTextCharFormat Underlined() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::DashUnderline);
    return format;
}

// The segment being converted, as fcitx5 and ibus mark it: highlighted.
QTextCharFormat Highlighted() {
    QTextCharFormat format = Underlined();
    format.setBackground(QBrush(Qt::blue));
    return format;
}

QTextCharFormat Dotted() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::DotLine);
    return format;
}

class InputMethodTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With UTF-8 as the code page, positions count bytes, and each kana and kanji composed
        // here takes three of them.
        edit.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    }

    // Composes "わたしは日本語を話す": 4 + 3 + 1 + 2 characters, the second segment the one
    // being converted, the caret at its start.
    void Compose() {
        using Attribute = QInputMethodEvent::Attribute;
        // Starts and lengths count characters, so the four segments are characters 0–3, 4–6, 7 and
        // 8–9. The Cursor attribute puts the caret at character 4, the start of the highlighted
        // segment.
        QList<Attribute> attributes{
            Attribute(QInputMethodEvent::TextFormat, 0, 4, Underlined()),
            Attribute(QInputMethodEvent::TextFormat, 4, 3, Highlighted()),
            Attribute(QInputMethodEvent::TextFormat, 7, 1, Underlined()),
            Attribute(QInputMethodEvent::TextFormat, 8, 2, Dotted()),
            Attribute(QInputMethodEvent::Cursor, 4, 1, QVariant()),
        };
        QInputMethodEvent event(QStringLiteral("わたしは日本語を話す"), attributes);
        QCoreApplication::sendEvent(&edit, &event);
    }

    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return edit.SendScintilla(message, wParam, lParam);
    }
    // Nonzero when the indicator is set on the byte at that position.
    bool Marked(int indicator, long position) {
        return Send(QsciScintillaBase::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator),
                    position) != 0;
    }
    long Style(int indicator) {
        return Send(QsciScintillaBase::SCI_INDICGETSTYLE, static_cast<unsigned long>(indicator));
    }

    QsciScintillaBase edit;
};

// The plain underline is expected to carry kInput, the highlighted segment kTarget, and the dotted
// one kConverted.
TEST_F(InputMethodTest, EachSegmentCarriesTheIndicatorOfItsFormat) {
    Compose();
    // Three bytes a character.
    EXPECT_TRUE(Marked(kInput, 0));
    // Byte 9 is character 3, the last of the first segment, so it carries kInput and not kTarget.
    EXPECT_TRUE(Marked(kInput, 9));
    EXPECT_FALSE(Marked(kTarget, 9));
    // Bytes 12 and 18 are characters 4 and 6, the first and last of the segment being converted.
    EXPECT_TRUE(Marked(kTarget, 12));
    EXPECT_TRUE(Marked(kTarget, 18));
    EXPECT_FALSE(Marked(kInput, 18));
    // Byte 21 is character 7, the underlined segment after the converted one.
    EXPECT_TRUE(Marked(kInput, 21));
    // Byte 24 is character 8, where the dotted segment starts.
    EXPECT_TRUE(Marked(kConverted, 24));
    // The caret at character 4 is at byte 4 × 3 = 12.
    EXPECT_EQ(Send(QsciScintillaBase::SCI_GETCURRENTPOS), 12);
}

// Nothing is composed here, so the indicator styles are read from the control as it is when
// created.
TEST_F(InputMethodTest, TheSegmentBeingConvertedLooksUnlikeTheOthers) {
    EXPECT_EQ(Style(kTarget), QsciScintillaBase::INDIC_STRAIGHTBOX);
    EXPECT_NE(Style(kInput), Style(kTarget));
    EXPECT_NE(Style(kConverted), Style(kTarget));
    EXPECT_NE(Style(kConverted), Style(kInput));
}

} // namespace
