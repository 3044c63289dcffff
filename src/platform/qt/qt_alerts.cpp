#include "platform/qt/qt_alerts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

const char* const kIndexProperty = "pf_alert_index";

} // namespace

QMessageBox* QtAlerts::makeBox(QWidget* parent, const Alert& alert) {
    auto* box = new QMessageBox(parent);
    box->setText(QString::fromStdString(alert.messageText));
    if (!alert.informativeText.empty())
        box->setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<std::string> titles = alert.buttons;
    if (titles.empty())
        titles.push_back("OK");
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The first button is the default one; the second answers Escape, as a "Cancel" next to
        // the default button does. Buttons keep the order they were added in.
        const auto role = i == 0   ? QMessageBox::AcceptRole
                          : i == 1 ? QMessageBox::RejectRole
                                   : QMessageBox::ActionRole;
        QPushButton* b = box->addButton(QString::fromStdString(titles[i]), role);
        b->setProperty(kIndexProperty, static_cast<int>(i));
        if (i == 0)
            box->setDefaultButton(b);
        if (i <= 1)
            box->setEscapeButton(b); // closing the box without a button answers as this one
    }
    return box;
}

int QtAlerts::responseOf(const QMessageBox& box) {
    QAbstractButton* b = box.clickedButton();
    if (!b)
        b = box.escapeButton();
    const int index = b ? b->property(kIndexProperty).toInt() : 0;
    return AlertFirstButtonReturn + index;
}

void QtAlerts::beginSheet(QWidget* window, const Alert& alert,
                          std::function<void(int response)> completion) {
    QMessageBox* box = makeBox(window ? window->window() : nullptr, alert);
    QObject::connect(box, &QDialog::finished, box, [box, completion = std::move(completion)] {
        const int response = responseOf(*box);
        box->deleteLater();
        if (completion)
            completion(response);
    });
    box->open(); // window-modal on its window
}

int QtAlerts::runModal(const Alert& alert) {
    QMessageBox* box = makeBox(nullptr, alert);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const int response = responseOf(*box);
    delete box;
    return response;
}

bool QtAlerts::presentError(const Error& error) {
    const std::string& text =
        error.localizedDescription.empty() ? error.description : error.localizedDescription;
    QMessageBox box(QMessageBox::Critical, QString(), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // No error of ours carries a recovery, so it never succeeds.
    return false;
}

} // namespace platform
