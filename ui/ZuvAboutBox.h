// The About box: one form, shown without waiting, brought to the front when
// it is open already.
#pragma once

#include "ui/TZuvAboutBoxForm.h"

#include <QPointer>

class ZuvEditor;

class ZuvAboutBox {
public:
    explicit ZuvAboutBox(ZuvEditor* editor);
    ~ZuvAboutBox();
    ZuvAboutBox(const ZuvAboutBox&) = delete;
    ZuvAboutBox& operator=(const ZuvAboutBox&) = delete;

    void Show();

private:
    // The editor that owns this part; kept though nothing reads it yet, like the
    // view's, so every part can reach the controller the same way.
    [[maybe_unused]] ZuvEditor* editor;
    // The application owns the form too and may delete it first.
    QPointer<TZuvAboutBoxForm> form;
};
