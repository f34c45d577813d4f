// The font dialog of the main window, built like the platform's own: the face,
// the style (every face offers regular, italic, bold and bold italic; Qt
// synthesises what a face lacks), the size, the effects with the colour, and a
// sample. It edits a copy of the font it is given, so that OK without changes
// gives that font back exactly, its face name included: a substituted name
// ("ＭＳ ゴシック") is shown as the face it resolves to (IPAGothic) and kept.
#pragma once

#include "platform/TFont.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

class TZuvFontDialog : public QDialog {
public:
    explicit TZuvFontDialog(QWidget* parent = nullptr);

    // Modal; true when the user confirmed (OK or Enter), Font then holds the
    // choice. Escape, Cancel and the close box give false.
    bool Execute();
    const TFont& Font() const { return font; }
    // Sets the font the dialog starts with, and shows it.
    void SetFont(const TFont& newFont);

    QListWidget* FamilyList;
    QListWidget* StyleList;
    QLineEdit* SizeEdit;
    QListWidget* SizeList;
    QCheckBox* StrikeOutBox;
    QCheckBox* UnderlineBox;
    QComboBox* ColorBox;
    QLabel* SampleLabel;
    QDialogButtonBox* Buttons;

private:
    void ShowFont();
    void FamilyChosen();
    void StyleChosen();
    void SizeTyped();
    void SizeChosen();
    void EffectsChosen();
    void ShowSample();

    TFont given;          // as SetFont gave it
    TFont font;           // the choice so far
    QString givenFamily;  // the face the given name resolves to
    bool showing = false; // the controls are being set from the font
};
