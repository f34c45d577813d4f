// Answers modal dialogs from timers, never sleeping. Each When waits, in the order given,
// until a modal widget of its kind is up, then acts on it; a wait that sees none in its
// polls (by default about ten seconds of running event loop) fails the test and closes the
// modal widget in front, so that a test fails instead of hanging. Dialogs that no wait is for go to
// the Otherwise action, if any. What is pending dies with the driver, so nothing acts in a later
// test.
#pragma once

#include <QObject>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace zuvtest {

class ModalDriver {
public:
    static constexpr int kDefaultPolls = 2000;

    explicit ModalDriver(int pollsPerWait = kDefaultPolls);
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Runs action with the modal Widget once one other than notThis is up.
    template <class Widget>
    void When(std::function<void(Widget*)> action, const QWidget* notThis = nullptr) {
        pending.push_back({[action = std::move(action), notThis](QWidget* modal) {
                               auto* widget = dynamic_cast<Widget*>(modal);
                               if (widget == nullptr || widget == notThis) {
                                   return false;
                               }
                               action(widget);
                               return true;
                           },
                           pollsPerWait});
    }

    // Runs action with every modal widget that comes up while no When is waiting.
    void Otherwise(std::function<void(QWidget*)> action);

private:
    static constexpr int kIntervalMs = 5;

    struct Wait {
        std::function<bool(QWidget*)> tryOn; // acts and gives true when the widget is its kind
        int pollsLeft;
    };

    void Schedule();
    void Poll();

    int pollsPerWait;
    std::deque<Wait> pending;
    std::function<void(QWidget*)> otherwise;
    QObject context; // the timers' receiver: they die with the driver
};

} // namespace zuvtest
