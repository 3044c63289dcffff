// The recorder's file buttons on a private X server with the application's own storyboard and
// services, pressed by xdotool (an independent client) while another client's window has the
// focus: each press opens its panel on the recorder's window.

// Qt before Xlib: Xlib's macros (Bool, Status) break Qt's headers.
#include "app/storyboard/main_storyboard.h"
#include "platform/qt/real_services.h"
#include "platform/services.h"
#include "platform/window_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "support/app_on_x.h"
#include "support/x_clients.h"
#include "support/xcb_child.h"

#include <cstdlib>
#include <string>

namespace {

using recorder::RecorderViewController;

constexpr const char* kChildVariable = "PF_FILE_ACTIONS_XVFB_CHILD";

void pressWhileAnotherWindowHasTheFocus() {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // A window of another application, which takes the input focus.
    testsupport::ClientWindow other(std::getenv("DISPLAY"), 800, 400, 300, 200);
    ASSERT_TRUE(other.ok());

    const auto services = platform::installRealServices();
    app::MainStoryboard storyboard;
    std::unique_ptr<platform::WindowController> home(storyboard.instantiateInitialController());
    ASSERT_TRUE(home);
    auto* rec = testsupport::showHomeTabAs<RecorderViewController>(*home, 1);
    ASSERT_TRUE(rec);
    QWidget* window = home->window();
    rec->dataArray = {{1, 0, "", 10, 20, 0}}; // something to save

    for (int round = 0; round < 3; ++round) {
        for (QAbstractButton* button : {rec->btnSaveAs.data(), rec->btnLoadFile.data()}) {
            SCOPED_TRACE(button->text().toStdString() + " #" + std::to_string(round));
            other.focus();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }))
                << "our window still active";
            testsupport::xdotool(testsupport::clickCommand(button));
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
    testsupport::runOnXcb(kChildVariable, &pressWhileAnotherWindowHasTheFocus);
}

} // namespace
