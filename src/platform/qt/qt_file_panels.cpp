#include "platform/qt/qt_file_panels.h"

#include <QFileDialog>
#include <QStringList>

namespace platform {

namespace {

void openAsSheet(QFileDialog* dialog, PanelCompletion completion) {
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         std::optional<std::string> path;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty())
                             path = files.first().toStdString();
                         dialog->deleteLater();
                         if (completion)
                             completion(path ? ModalResponseOK : ModalResponseCancel, path);
                     });
    dialog->open();
}

} // namespace

QFileDialog* QtFilePanels::makeOpenDialog(QWidget* window, const OpenPanelOptions& options) {
    auto* d = new QFileDialog(window ? window->window() : nullptr);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    // One file: the callers read one path.
    d->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const auto& type : options.allowedFileTypes)
        patterns << QStringLiteral("*.") + QString::fromStdString(type);
    if (!patterns.isEmpty())
        d->setNameFilter(patterns.join(QLatin1Char(' ')));
    if (!options.prompt.empty())
        d->setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
    return d;
}

QFileDialog* QtFilePanels::makeSaveDialog(QWidget* window, const SavePanelOptions& options) {
    auto* d = new QFileDialog(window ? window->window() : nullptr);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    // Added before the dialog asks about replacing a file, so that it asks about the file the
    // caller writes.
    d->setDefaultSuffix(QString::fromStdString(options.defaultSuffix));
    return d;
}

void QtFilePanels::beginOpenSheet(QWidget* window, const OpenPanelOptions& options,
                                  PanelCompletion completion) {
    openAsSheet(makeOpenDialog(window, options), std::move(completion));
}

void QtFilePanels::beginSaveSheet(QWidget* window, const SavePanelOptions& options,
                                  PanelCompletion completion) {
    openAsSheet(makeSaveDialog(window, options), std::move(completion));
}

} // namespace platform
