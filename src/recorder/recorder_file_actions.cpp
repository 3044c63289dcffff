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

#include <QDir>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <new>
#include <string_view>
#include <sys/stat.h>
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

std::string parentName(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return lastPathComponent(QDir::currentPath().toStdString());
    return lastPathComponent(slash == 0 ? "/" : path.substr(0, slash));
}

void writeActionListTo(RecorderViewController& controller, const std::string& target) {
    // Running out of memory fails this save, never the process with the list in it.
    try {
        printLine("save Path = " + QUrl::fromLocalFile(QString::fromStdString(target))
                                       .toString(QUrl::FullyEncoded)
                                       .toStdString());
        // A failed save is shown as well as printed: a silent failure would pass for a save.
        std::vector<std::uint8_t> bytes;
        try {
            bytes = actionlist::encodeActionList(actionListRows(controller.dataArray));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            printLine(std::string("error = ") + e.what());
            showAlert(controller, e.what());
            return;
        }
        // The file is replaced whole or not at all.
        if (const auto error = actionlist::writeActionListBytes(target, bytes)) {
            printLine("save error " + *error);
            showAlert(controller, *error);
        }
    } catch (const std::bad_alloc&) {
        const std::string error = "The file “" + lastPathComponent(target) +
                                  "” couldn’t be saved because there isn’t enough memory.";
        printLine("save error " + error);
        showAlert(controller, error);
    }
}

// Asks as the save panel asks about the name it shows; only "Replace" writes. A sheet on the
// recorder's window, or a modal alert when it has none.
void askToReplace(RecorderViewController& controller, const std::string& target) {
    auto* alerts = platform::services().alerts;
    if (!alerts)
        return;
    platform::Alert alert;
    alert.messageText =
        "“" + lastPathComponent(target) + "” already exists. Do you want to replace it?";
    alert.informativeText = "A file with the same name already exists in the folder “" +
                            parentName(target) + "”. Replacing it overwrites its contents.";
    alert.buttons = {"Replace", "Cancel"};
    QWidget* window = controller.viewWindow();
    if (!window) {
        if (alerts->runModal(alert) == platform::AlertFirstButtonReturn)
            writeActionListTo(controller, target);
        return;
    }
    QPointer<RecorderViewController> self(&controller);
    alerts->beginSheet(window, alert, [self, target](int response) {
        if (response == platform::AlertFirstButtonReturn && self)
            writeActionListTo(*self, target);
    });
}

} // namespace

void RecorderViewController::loadFile() {
    auto* panels = platform::services().panels;
    // The window that holds the buttons, active or not: a click can reach a button of a window
    // that is not (or not yet) the active one.
    QWidget* window = viewWindow();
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
    std::vector<PlaybackItem> items;
    try {
        items = playbackItems(result.rows);
    } catch (const std::bad_alloc&) {
        showAlert(*this, "The file “" + lastPathComponent(*path) +
                             "” couldn’t be opened because there isn’t enough memory.");
        return;
    }
    dataArray = std::move(items);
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
    QWidget* window = viewWindow();
    if (!panels || !window)
        return;
    platform::SavePanelOptions options;
    options.extensionHidden = true;
    // The panel's question about replacing a file is then about the file written.
    options.defaultSuffix = std::string(kExtension.substr(1));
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
    // The save panel asked before replacing the file it named; a file whose name gained the
    // extension here is another file, and it is not replaced unasked. (A folder is never
    // replaced: the write reports it.)
    struct stat st {};
    if (target != withoutTrailingSlashes(*saveURL) && ::lstat(target.c_str(), &st) == 0 &&
        !S_ISDIR(st.st_mode)) {
        askToReplace(*this, target);
        return;
    }
    writeActionListTo(*this, target);
}

} // namespace recorder
