#include "app/update/update_check.h"

#include "platform/services.h"

#include <QJsonObject>

#include <cmath>

namespace app {

namespace {

// A number that is exactly an integer (1.0 counts, 1.5 and "1" do not); else 0.
std::int64_t integerOrZero(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
        return 0;
    return static_cast<std::int64_t>(d);
}

// Which replies call for an update: an object whose "shouldupdate" is true (the boolean, or
// the number 1); an object without "shouldupdate" at all counts as a yes, for a service that
// answers only when there is a newer version. Any other "shouldupdate" means no update.
bool callsForUpdate(const QJsonObject& reply) {
    const auto it = reply.constFind(QStringLiteral("shouldupdate"));
    if (it == reply.constEnd())
        return true;
    const QJsonValue v = it.value();
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0);
}

// The page comes from the network: only an absolute web address is handed to the desktop, never
// a file, a custom scheme or anything a handler might run.
std::optional<QUrl> webAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    return url;
}

} // namespace

void handleUpdateResponse(const std::optional<QJsonValue>& value, const std::optional<QUrl>&,
                          const std::optional<std::string>& error) {
    if (error || !value || !value->isObject())
        return;
    const QJsonObject reply = value->toObject();
    const std::int64_t forceupdate = integerOrZero(reply.value(QStringLiteral("forceupdate")));
    std::optional<QString> newverpage;
    if (const QJsonValue page = reply.value(QStringLiteral("newverpage")); page.isString())
        newverpage = page.toString();
    if (!callsForUpdate(reply))
        return;

    platform::Alert alert;
    alert.messageText = updateAlertMessage;
    alert.buttons.push_back("Open link");
    if (forceupdate != 1)
        alert.buttons.push_back("Cancel");

    auto& s = platform::services();
    QWidget* window = s.app ? s.app->keyWindow() : nullptr;
    if (!window)
        return; // in the background: dropped, and not asked again
    s.alerts->beginSheet(window, alert, [newverpage, forceupdate](int response) {
        updateAlertDidEnd(response, newverpage, forceupdate);
    });
}

void updateAlertDidEnd(int response, const std::optional<QString>& newverpage,
                       std::int64_t forceupdate) {
    if (response != platform::AlertFirstButtonReturn)
        return;
    const std::optional<QUrl> page = webAddress(newverpage.value_or(QString()));
    if (!page)
        return; // nothing to open, and a forced update leaves the application running
    auto& s = platform::services();
    if (!s.workspace->openURL(*page)) {
        // Nothing opened: give the address, so the user can still get the new version; a forced
        // update ends the application only once the user has seen it.
        platform::Alert alert;
        alert.messageText = openFailedMessage;
        alert.informativeText = page->toString().toStdString();
        alert.buttons.push_back("OK");
        s.alerts->runModal(alert);
    }
    if (forceupdate == 1)
        s.workspace->exitProcess(0);
}

void startUpdateCheck() {
    APIParameters parameters;
    parameters.action = QStringLiteral("check_update.php");
    API::sendRequest(parameters, handleUpdateResponse);
}

} // namespace app
