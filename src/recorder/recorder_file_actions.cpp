// The recorder's action-list file: loading a list from a file the user picks and saving the
// list to one.

#include "recorder/action_list_items.h"
#include "recorder/actionlist/action_list.h"
#include "recorder/recorder_view_controller.h"

#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/console.h"
#include "platform/file_panels.h"
#include "platform/services.h"

#include <QUrl>

#include <exception>
#include <string_view>
#include <utility>

namespace recorder {

namespace {

constexpr std::string_view kExtension = ".plist";

// A sheet on the window that holds the view; with no such window nothing is shown.
void showAlert(const platform::ViewController& controller, const std::string& message) {
    auto* alerts = platform::services().alerts;
    QWidget* window = controller.viewWindow();
    if (!alerts || !window)
        return;
    platform::Alert alert;
    alert.messageText = message;
    alerts->beginSheet(window, alert, nullptr);
}

void printLine(const std::string& text) {
    if (auto* console = platform::services().console)
        console->line(text);
}

QWidget* keyWindow() {
    const auto* app = platform::services().app;
    return app ? app->keyWindow() : nullptr;
}

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string lastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

// A name that already ends with the extension keeps it: "list.plist" never becomes
// "list.plist.plist".
std::string withPlistExtension(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::string name = lastPathComponent(path);
    if (name.size() > kExtension.size() && name.ends_with(kExtension))
        return std::string(path);
    return std::string(path) + std::string(kExtension);
}

} // namespace

void RecorderViewController::loadFile() {
    auto* panels = platform::services().panels;
    QWidget* window = keyWindow();
    if (!panels || !window)
        return;
    platform::OpenPanelOptions options;
    options.allowedFileTypes = {"plist"};
    options.prompt = "Choose File";
    options.allowsMultipleSelection = false;
    QPointer<RecorderViewController> self(this);
    panels->beginOpenSheet(window, options, [self](int response, std::optional<std::string> path) {
        if (response == platform::ModalResponseOK && self)
            self->readActionList(std::move(path));
    });
}

void RecorderViewController::readActionList(std::optional<std::string> path) {
    if (!path) {
        showAlert(*this, actionlist::kFileNotExist);
        return;
    }
    // Nothing changes until the file has been read and its list accepted.
    actionlist::ReadResult result = actionlist::readActionListFile(*path);
    if (result.alert) {
        showAlert(*this, *result.alert);
        return;
    }
    dataArray = playbackItems(result.rows);
    const QString name = QString::fromStdString(lastPathComponent(*path));
    if (fileNameTextField) {
        fileNameTextField->setText(name);
        fileNameTextField->setToolTip(name);
    }
    if (tableView)
        tableView->reloadData();
    if (btnPlayback)
        btnPlayback->setEnabled(!dataArray.empty());
}

void RecorderViewController::saveFile() {
    if (dataArray.empty()) {
        showAlert(*this, "No operation that can be saved");
        return;
    }
    auto* panels = platform::services().panels;
    QWidget* window = keyWindow();
    if (!panels || !window)
        return;
    platform::SavePanelOptions options;
    options.extensionHidden = true;
    QPointer<RecorderViewController> self(this);
    panels->beginSaveSheet(window, options, [self](int response, std::optional<std::string> path) {
        if (response != platform::ModalResponseOK || !self)
            return;
        self->saveURL = std::move(path);
        self->writeActionList();
    });
}

void RecorderViewController::writeActionList() {
    if (!saveURL)
        return;
    const std::string target = withPlistExtension(*saveURL);
    printLine("save Path = " + QUrl::fromLocalFile(QString::fromStdString(target))
                                   .toString(QUrl::FullyEncoded)
                                   .toStdString());
    // A failed save is shown as well as printed: a silent failure would pass for a save.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = actionlist::encodeActionList(actionListRows(dataArray));
    } catch (const std::exception& e) {
        printLine(std::string("error = ") + e.what());
        showAlert(*this, e.what());
        return;
    }
    // The file is replaced whole or not at all.
    if (const auto error = actionlist::writeActionListBytes(target, bytes)) {
        printLine("save error " + *error);
        showAlert(*this, *error);
    }
}

} // namespace recorder
