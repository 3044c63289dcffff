#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

constexpr int ModalResponseCancel = 0;
constexpr int ModalResponseOK = 1;

struct OpenPanelOptions {
    std::vector<std::string> allowedFileTypes; // extensions without the dot
    std::string prompt;                        // title of the confirm button
    bool allowsMultipleSelection = false;
};

struct SavePanelOptions {
    bool extensionHidden = false;
    // Extension (without the dot) the panel adds to a name typed without one, before it asks
    // about replacing an existing file; empty: none.
    std::string defaultSuffix;
};

using PanelCompletion = std::function<void(int response, std::optional<std::string> path)>;

class FilePanels {
public:
    virtual ~FilePanels() = default;
    // Sheets on `window`; the completion runs once when the panel closes.
    virtual void beginOpenSheet(QWidget* window, const OpenPanelOptions& options,
                                PanelCompletion completion) = 0;
    virtual void beginSaveSheet(QWidget* window, const SavePanelOptions& options,
                                PanelCompletion completion) = 0;
};

} // namespace platform
