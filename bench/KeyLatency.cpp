// How long a window takes to answer keys, seen from outside as an X client: each key is
// sent with XTEST and timed until the window is next repainted over more than the caret
// (XDAMAGE). The window is focused first. A key goes as soon as the window has not been
// repainted for 30 ms (so that the answer to being focused, or to the key before, is not
// taken for its answer), without waiting for the program to be idle.
//
// Usage: zuv_key_latency WINDOW_ID KEY...   (KEY: a keysym name, "Control_L+End" for a chord)
// Prints one line per key: its name and the milliseconds until the repaint, or "-" when
// none came within the bound (10 s).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBound = std::chrono::seconds(10);
constexpr auto kQuiet = std::chrono::milliseconds(30);
// The caret blinks in a rectangle a few pixels wide; any answer to these keys repaints
// at least a character's width.
constexpr int kWiderThanCaret = 6;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "zuv_key_latency: %s\n", message.c_str());
    std::exit(2);
}

class Watcher {
public:
    Watcher(Display* display, Window window) : dpy(display), win(window) {
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XDamageQueryExtension(dpy, &damageEvent, &error) ||
            !XTestQueryExtension(dpy, &error, &error, &major, &minor)) {
            Fail("the X server lacks DAMAGE or XTEST");
        }
        damage = XDamageCreate(dpy, win, XDamageReportRawRectangles);
        XSync(dpy, False);
    }
    ~Watcher() { XDamageDestroy(dpy, damage); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Milliseconds from pressing the keys until a repaint wider than the caret.
    std::optional<double> Time(const std::vector<KeyCode>& chord) {
        Settle(first);
        first = false;
        const Clock::time_point sent = Clock::now();
        for (const KeyCode key : chord) {
            XTestFakeKeyEvent(dpy, key, True, CurrentTime);
        }
        for (auto key = chord.rbegin(); key != chord.rend(); ++key) {
            XTestFakeKeyEvent(dpy, *key, False, CurrentTime);
        }
        XFlush(dpy);
        while (Clock::now() - sent < kBound) {
            if (WaitForRepaint(sent + kBound)) {
                return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            }
        }
        return std::nullopt;
    }

private:
    // Waits until the window has not been repainted for a while (at most a second), and
    // first for one repaint when told: the window's answer to being focused.
    void Settle(bool awaitRepaint) {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(1);
        XSync(dpy, False);
        bool repainted = false;
        while (awaitRepaint && !repainted && Clock::now() < giveUp) {
            repainted = WaitForRepaint(giveUp);
        }
        while (Clock::now() < giveUp) {
            const Clock::time_point quietUntil = Clock::now() + kQuiet;
            repainted = false;
            while (!repainted && Clock::now() < quietUntil) {
                repainted = WaitForRepaint(quietUntil);
            }
            if (!repainted) {
                return;
            }
        }
    }

    // Whether a repaint wider than the caret came before the deadline.
    bool WaitForRepaint(Clock::time_point deadline) {
        while (XPending(dpy) == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != damageEvent + XDamageNotify) {
            return false;
        }
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        return notify.area.width > kWiderThanCaret && notify.area.height > kWiderThanCaret;
    }

    Display* dpy;
    Window win;
    int damageEvent = 0;
    Damage damage = 0;
    bool first = true; // no key sent yet
};

std::vector<KeyCode> Chord(Display* dpy, const std::string& name) {
    std::vector<KeyCode> keys;
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '+')) {
        const KeySym sym = XStringToKeysym(part.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        if (code == 0) {
            Fail("no key " + part);
        }
        keys.push_back(code);
    }
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        Fail("usage: zuv_key_latency WINDOW_ID KEY...");
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        Fail("cannot open the display");
    }
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes)) {
        Fail(std::string("no window ") + argv[1]);
    }
    {
        Watcher watcher(dpy, window);
        // Keys go to the focused window; the pointer in it too, for servers without a
        // window manager that send keys to the window under the pointer.
        XWarpPointer(dpy, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
        XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
        for (int i = 2; i < argc; ++i) {
            const std::optional<double> ms = watcher.Time(Chord(dpy, argv[i]));
            if (ms) {
                std::printf("%s %.1f\n", argv[i], *ms);
            } else {
                std::printf("%s -\n", argv[i]);
            }
            std::fflush(stdout);
        }
    }
    XCloseDisplay(dpy);
    return 0;
}
