// The real alerts and file panels on Qt's own dialogs, under the offscreen platform.
#include "platform/qt/qt_alerts.h"
#include "platform/qt/qt_file_panels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == title)
            return b;
    return nullptr;
}

// Runs `act` on the modal dialog that the next blocking call opens.
void whenModalOpens(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(10);
}

TEST(QtAlerts, SheetIsWindowModalWithTheTextsAndAnswersByButtonOrder) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::QtAlerts alerts;
    for (const auto& [title, expected] : {std::pair{"Open link", 1000}, {"Cancel", 1001}}) {
        std::optional<int> answer;
        alerts.beginSheet(&window, {"New version found!", "Details", {"Open link", "Cancel"}},
                          [&](int r) { answer = r; });
        EXPECT_FALSE(answer) << "a sheet returns at once";
        QMessageBox* box = window.findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), "New version found!");
        EXPECT_EQ(box->informativeText(), "Details");
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                  buttonTitled(box, "Open link"));
        QTest::mouseClick(buttonTitled(box, title), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.findChild<QMessageBox*>()) << "the box goes with its answer";
    }

    // A message alone carries only its message text and an OK button; Escape answers it.
    std::optional<int> answer;
    alerts.beginSheet(&window, {"File is not exist", "", {}}, [&](int r) { answer = r; });
    QMessageBox* box = window.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->informativeText().isEmpty());
    ASSERT_EQ(box->buttons().size(), 1);
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 1000);
}

TEST(QtAlerts, ModalAlertBlocksUntilAnsweredAndPresentErrorNeverRecovers) {
    platform::QtAlerts alerts;
    whenModalOpens([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->text(), "Quit anyway?");
        buttonTitled(box, "Cancel")->click();
    });
    EXPECT_EQ(alerts.runModal({"Quit anyway?", "info", {"Quit anyway", "Cancel"}}), 1001);

    QString shown;
    QMessageBox::Icon icon{};
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        shown = box->text();
        icon = box->icon();
        box->buttons().at(0)->click();
    });
    EXPECT_FALSE(alerts.presentError({"The store could not be saved.", "disk full"}));
    EXPECT_EQ(shown, "The store could not be saved.");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtFilePanels, OpenPanelOffersTheAllowedTypesAndHandsBackOneFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("list.plist");
    std::ofstream(file.toStdString()) << "x";
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::QtFilePanels panels;

    for (const bool accept : {true, false}) {
        std::optional<std::pair<int, std::optional<std::string>>> got;
        panels.beginOpenSheet(&window, {{"plist"}, "Load", false},
                              [&](int r, std::optional<std::string> p) { got.emplace(r, p); });
        auto* dialog = window.findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"*.plist"});
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Load");
        EXPECT_FALSE(got);
        if (accept) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // the dialog's own checks run
        } else {
            dialog->reject();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, accept ? 1 : 0);
        EXPECT_EQ(got->second,
                  accept ? std::optional<std::string>(file.toStdString()) : std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.findChild<QFileDialog*>());
    }
}

// The dialog adds the default suffix to a name typed without an extension before it asks about
// replacing a file, so its question is about the file handed back.
TEST(QtFilePanels, SavePanelAddsTheDefaultSuffixBeforeAskingToReplace) {
    QTemporaryDir dir;
    std::ofstream(dir.filePath("taken.plist").toStdString()) << "old";
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::QtFilePanels panels;
    const struct {
        const char* typed;
        const char* handedBack; // none: still open after the question was answered No
        std::optional<QString> question;
    } cases[] = {
        {"recording", "recording.plist", std::nullopt},
        {"list.plist", "list.plist", std::nullopt}, // not doubled
        {"notes.txt", "notes.txt", std::nullopt},   // an extension of its own stays
        {"taken", nullptr, "taken.plist already exists.\nDo you want to replace it?"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        std::optional<std::pair<int, std::optional<std::string>>> got;
        panels.beginSaveSheet(&window, {true, "plist"},
                              [&](int r, std::optional<std::string> p) { got.emplace(r, p); });
        auto* dialog = window.findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->defaultSuffix(), "plist");
        dialog->setDirectory(dir.path());
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText(k.typed);

        // The dialog's own question is a modal box inside accept(); answer No.
        std::optional<QString> asked;
        auto* timer = new QTimer(dialog);
        QObject::connect(timer, &QTimer::timeout, [&asked, timer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                timer->stop();
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        timer->start(10);
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own checks run
        timer->stop();
        EXPECT_EQ(asked, k.question);
        if (!k.handedBack) {
            EXPECT_TRUE(dialog->isVisible()) << "No keeps the dialog open";
            EXPECT_FALSE(got);
            dialog->reject();
            ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }));
            EXPECT_EQ(got->first, 0);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }));
            EXPECT_EQ(got->first, 1);
            EXPECT_EQ(got->second, dir.filePath(k.handedBack).toStdString());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.findChild<QFileDialog*>());
    }
}

} // namespace
