#pragma once

#include "platform/file_panels.h"

class QFileDialog;

namespace platform {

// Open and save panels as Qt file dialogs, window-modal on the given window.
class QtFilePanels : public FilePanels {
public:
    void beginOpenSheet(QWidget* window, const OpenPanelOptions& options,
                        PanelCompletion completion) override;
    void beginSaveSheet(QWidget* window, const SavePanelOptions& options,
                        PanelCompletion completion) override;

    // The dialogs as the sheets show them, not yet open. Exposed for tests.
    static QFileDialog* makeOpenDialog(QWidget* window, const OpenPanelOptions& options);
    static QFileDialog* makeSaveDialog(QWidget* window, const SavePanelOptions& options);
};

} // namespace platform
