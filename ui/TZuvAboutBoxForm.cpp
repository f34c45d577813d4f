#include "ui/TZuvAboutBoxForm.h"

#include "ui/FormControls.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// The picture lives in a static library, whose resources are linked in only
// when something refers to them.
static void InitAboutResources() {
    // Runs on each construction, before the picture is loaded from its resource path below.
    Q_INIT_RESOURCE(zuvedit);
}

TZuvAboutBoxForm::TZuvAboutBoxForm(QWidget* parent) : TForm(parent) {
    InitAboutResources();
    setObjectName(QStringLiteral("ZuvAboutBoxForm"));
    SetCaption("Z.U.V.Editorちゃん ﾊﾞｰｼﾞｮﾝ情報");
    SetDialogFrame(this, 298, 195);
    SetFormFont(this);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 281, 145);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/zuvedit/icons/zuvedit-about.png")));

    ProductName = AddLabel(Panel1, QStringLiteral("Z.U.V.Editorちゃん"), 88, 16);
    Version = AddLabel(Panel1, QStringLiteral("Version β7"), 88, 40);
    Copyright = AddLabel(Panel1, QStringLiteral("Copyright (C) ZuvEdit の開発者たち"), 8, 80);
    // The width is set to 249, while the height from adjustSize stays.
    Copyright->resize(249, Copyright->height());
    Comments = new QLabel(Panel1);
    Comments->setTextFormat(Qt::PlainText);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setGeometry(8, 104, 257, 33);
    // Broken at its spaces to the label's inner width, so the sentence wraps between phrases and
    // not inside a word.
    Comments->setText(
        BreakAtSpaces(Comments->fontMetrics(),
                      QStringLiteral("このプログラムは Z.U.V.Editorちゃん のβバージョンです。"),
                      Comments->contentsRect().width()));

    OKButton = AddButton(this, QStringLiteral("OK"), 111, 164, 75, 25);
    SetDefaultButton(OKButton);
    ConnectHandler(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    // Centred last, once the fixed size and all the children are set.
    CenterOnScreen(this);
}

void TZuvAboutBoxForm::OKButtonClick() {
    Close();
}
