// The recorder's file buttons on a private X server with the application's own storyboard and
// services, pressed by xdotool (an independent client) while another client's window has the
// focus: each press opens its panel on the recorder's window.

// Qt before Xlib: Xlib's macros (Bool, Status) break Qt's headers.
#include "app/home_tab_view_controller.h"
#include "app/storyboard/main_storyboard.h"
#include "platform/qt/real_services.h"
#include "platform/services.h"
#include "platform/window_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "support/xcb_child.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace {

using recorder::RecorderViewController;

constexpr const char* kChildVariable = "PF_FILE_ACTIONS_XVFB_CHILD";

// A window of another application, which takes the input focus.
class FocusedWindow {
public:
    explicit FocusedWindow(const char* display) {
        dpy_ = XOpenDisplay(display);
        if (!dpy_)
            return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 800, 400, 300, 200, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        XMapRaised(dpy_, win_);
        XSync(dpy_, False);
    }
    ~FocusedWindow() {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    FocusedWindow(const FocusedWindow&) = delete;
    FocusedWindow& operator=(const FocusedWindow&) = delete;
    bool ok() const { return dpy_ != nullptr; }
    void focus() {
        XSetInputFocus(dpy_, win_, RevertToPointerRoot, CurrentTime);
        XSync(dpy_, False);
    }

private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
};

void clickCentre(QWidget* w) {
    const QPoint p = w->mapToGlobal(w->rect().center());
    const std::string command = "xdotool mousemove --sync " + std::to_string(p.x()) + " " +
                                std::to_string(p.y()) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void pressWhileAnotherWindowHasTheFocus() {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    FocusedWindow other(std::getenv("DISPLAY"));
    ASSERT_TRUE(other.ok());

    const auto services = platform::installRealServices();
    app::MainStoryboard storyboard;
    std::unique_ptr<platform::WindowController> home(storyboard.instantiateInitialController());
    ASSERT_TRUE(home);
    home->makeKeyAndOrderFront();
    auto* tabs = dynamic_cast<app::HomeTabViewController*>(home->contentViewController());
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(tabs->selectTabViewItemAtIndex(1));
    auto* rec = dynamic_cast<RecorderViewController*>(tabs->tabViewItems()[1]->viewController());
    ASSERT_TRUE(rec);
    QWidget* window = home->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->move(0, 0);
    QTest::qWait(300);
    rec->dataArray = {{1, 0, "", 10, 20, 0}}; // something to save

    for (int round = 0; round < 3; ++round) {
        for (QAbstractButton* button : {rec->btnSaveAs.data(), rec->btnLoadFile.data()}) {
            SCOPED_TRACE(button->text().toStdString() + " #" + std::to_string(round));
            other.focus();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }))
                << "our window still active";
            clickCentre(button);
            QFileDialog* dialog = nullptr;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    dialog = window->findChild<QFileDialog*>();
                    return dialog && dialog->isVisible();
                },
                3000))
                << "the press opened no panel";
            if (!dialog)
                continue;
            EXPECT_EQ(dialog->acceptMode(),
                      button == rec->btnSaveAs ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dialog->reject();
            QTest::qWait(50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(window->findChild<QFileDialog*>());
        }
    }
}

TEST(RecorderFileOnX, ButtonsOpenTheirPanelsWhileAnotherWindowHasTheFocus) {
    if (std::getenv(kChildVariable)) {
        pressWhileAnotherWindowHasTheFocus();
        return;
    }
    testsupport::runCurrentTestOnXcbInChild(kChildVariable);
}

} // namespace
