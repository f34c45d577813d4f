/*
 * Makes the About form with the box, shows it on request and deletes it with the box.
 */
#include "ui/ZuvAboutBox.h"

ZuvAboutBox::ZuvAboutBox(ZuvEditor* owner)
    : editor(owner), form(Application->CreateForm<TZuvAboutBoxForm>()) {}

ZuvAboutBox::~ZuvAboutBox() {
    delete form.data();
}

void ZuvAboutBox::Show() {
    form->Show();
}
