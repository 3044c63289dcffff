// The whole app on a private X server: xdotool (an independent client) types the chords, an
// XInput2 listener and a window of another client witness the clicks.

// Qt before Xlib: Xlib's macros (Bool, Status) break Qt's headers.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/app_on_x.h"
#include "support/x_clients.h"
#include "support/xi_observer.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::XiObserver;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A window of another application: it takes the focus and reports the clicks it gets.
class OtherWindow : public testsupport::ClientWindow {
public:
    explicit OtherWindow(const std::string& display)
        : ClientWindow(display, 800, 400, 400, 300, ButtonPressMask | ButtonReleaseMask) {}
    struct Press {
        int x, y;
        unsigned state;
    };
    std::vector<Press> presses() {
        drain([this](const XEvent& ev) {
            if (ev.type == ButtonPress)
                presses_.push_back({ev.xbutton.x_root, ev.xbutton.y_root, ev.xbutton.state});
        });
        return presses_;
    }

private:
    std::vector<Press> presses_;
};

// The observer's entries other than keys and moves to where the pointer already is (the poster
// may place the pointer on its own position before it clicks).
std::vector<std::string> pointerEntries(const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const auto& e : all) {
        if (e.rfind("key ", 0) != 0 && e != "move 900,500")
            out.push_back(e);
    }
    return out;
}

class HotKeysOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        server.exportEnvironment(); // before any connection: it names the auth cookie
        observer_ = std::make_unique<XiObserver>(server.display());
        other_ = std::make_unique<OtherWindow>(server.display());
        ASSERT_TRUE(observer_->ok());
        ASSERT_TRUE(other_->ok());
        ASSERT_TRUE(home.isValid());

        testsupport::startAppOnX(app, home);
        ASSERT_TRUE(app.waitForStarted(10000));
        appWindow = testsupport::visibleWindow("Pointerforge", 200, 50);
        ASSERT_FALSE(appWindow.empty()) << "the app's window never showed";
        sleepMs(500); // the panel's hot-key monitor comes with the shown window
        ASSERT_EQ(std::system("xdotool mousemove 900 500"), 0);
        observer_->take(1, 300);
    }
    void TearDown() override { testsupport::endProcess(app); }
    // Super, then Alt, then the key, holding the modifiers a moment after it.
    static void chord(const char* key) {
        const std::string cmd = std::string("xdotool keydown super keydown alt key ") + key +
                                " sleep 0.3 keyup alt keyup super";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    testsupport::XvfbServer server;
    std::unique_ptr<XiObserver> observer_;
    std::unique_ptr<OtherWindow> other_;
    QTemporaryDir home;
    QProcess app;
    std::string appWindow;
};

TEST_F(HotKeysOnX, ChordsStartAndStopClicksWhileAnotherWindowHasTheFocus) {
    // Typed into our own window, the chord does nothing.
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + appWindow).c_str()), 0);
    chord("s");
    EXPECT_EQ(XiObserver::join(pointerEntries(observer_->take(100, 1500))), "");
    EXPECT_TRUE(other_->presses().empty());

    other_->focus();
    chord("s");
    // One click a second at the pointer, which never moves away.
    const auto seen = pointerEntries(observer_->take(200, 2600));
    ASSERT_GE(seen.size(), 4u) << XiObserver::join(seen);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 ? "up 1" : "down 1") << XiObserver::join(seen);
    const auto pointer = observer_->pointer();
    EXPECT_EQ(pointer.x, 900);
    EXPECT_EQ(pointer.y, 500);
    const auto presses = other_->presses();
    ASSERT_FALSE(presses.empty());
    for (const auto& p : presses) {
        EXPECT_EQ(p.x, 900);
        EXPECT_EQ(p.y, 500);
        // The run waited for the chord's keys: no click arrives with Super or Alt held.
        EXPECT_EQ(p.state & (Mod1Mask | Mod4Mask), 0u) << std::hex << p.state;
    }

    chord("p");
    observer_->take(1000, 300);
    EXPECT_EQ(XiObserver::join(pointerEntries(observer_->take(100, 2000))), "");
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
