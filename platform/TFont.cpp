/*
 * Converts stored colours and fonts into Qt's types and registers the Japanese font substitutes. A
 * colour holds red in its low byte, green in the next byte and blue above that. When the top bit
 * is set, the low byte instead picks a system colour, which maps to a role in the application
 * palette.
 */
#include "platform/TFont.h"

#include <QApplication>
#include <QPalette>

#include <array>
#include <utility>

namespace {

constexpr TColor kSystemColorFlag = 0x80000000;

// The system colours a stored font may name, by their index.
QPalette::ColorRole SystemColorRole(TColor index) {
    // An index not in this table falls back to the window text role.
    static constexpr std::array<std::pair<TColor, QPalette::ColorRole>, 6> kRoles{{
        {5, QPalette::Base},             // window
        {8, QPalette::WindowText},       // window text
        {13, QPalette::Highlight},       // highlight
        {14, QPalette::HighlightedText}, // highlight text
        {15, QPalette::Button},          // button face
        {18, QPalette::ButtonText},      // button text
    }};
    for (const auto& [systemIndex, role] : kRoles) {
        if (systemIndex == index) {
            return role;
        }
    }
    return QPalette::WindowText;
}

} // namespace

QColor ColorToQColor(TColor color) {
    if (color & kSystemColorFlag) {
        return QApplication::palette().color(SystemColorRole(color & 0xFF));
    }
    // For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color) {
    // Alpha is dropped, and a palette colour comes back as plain RGB, so the system flag is not
    // restored.
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
           static_cast<TColor>(color.blue()) << 16;
}

QFont FontToQFont(const TFont& font) {
    QFont qfont(QString::fromUtf8(font.Name.data(), static_cast<qsizetype>(font.Name.size())));
    // A size of zero or less keeps QFont's default point size.
    if (font.Size > 0) {
        qfont.setPointSize(font.Size);
    }
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setUnderline(font.Underline);
    qfont.setStrikeOut(font.StrikeOut);
    return qfont;
}

void RegisterFontSubstitutes() {
    QFont::insertSubstitution(QString::fromUtf8(kGothicFace), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QString::fromUtf8(kProportionalGothicFace),
                              QStringLiteral("IPAPGothic"));
}
