#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace zuvtest {

ModalDriver::ModalDriver(int polls) : pollsPerWait(polls) {
    Schedule();
}

void ModalDriver::Otherwise(std::function<void(QWidget*)> action) {
    otherwise = std::move(action);
}

// A fresh single-shot timer each time: a timer does not fire inside an event loop that its
// own handler runs, and an action often runs one (the next dialog's).
void ModalDriver::Schedule() {
    QTimer::singleShot(kIntervalMs, &context, [this] { Poll(); });
}

void ModalDriver::Poll() {
    Schedule();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && !modal->isVisible()) {
        modal = nullptr;
    }
    if (pending.empty()) {
        if (modal != nullptr && otherwise) {
            otherwise(modal);
        }
        return;
    }
    Wait next = std::move(pending.front());
    pending.pop_front();
    if (modal != nullptr && next.tryOn(modal)) {
        return;
    }
    if (--next.pollsLeft > 0) {
        pending.push_front(std::move(next));
        return;
    }
    ADD_FAILURE() << "the expected modal dialog never came up";
    if (modal != nullptr) {
        modal->close();
    }
}

} // namespace zuvtest
