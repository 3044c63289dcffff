#include "app/update/api.h"

#include "platform/services.h"

#include <QVariant>

#include <cstdlib>

#ifndef PF_UPDATE_BASE_URL
#define PF_UPDATE_BASE_URL "https://updates.pointerforge.invalid/check_update.php/"
#endif

namespace app {

const QString& buildDate() {
    static const QString date = [] {
        const platform::Bundle* bundle = platform::services().bundle;
        const QVariant v =
            bundle ? bundle->infoDictionary().value(QStringLiteral("CFBundleVersion")) : QVariant();
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return QStringLiteral("20210907");
    }();
    return date;
}

QString updateBaseURL() {
    const char* env = std::getenv("POINTERFORGE_UPDATE_URL");
    if (env && *env)
        return QString::fromUtf8(env);
    return QStringLiteral(PF_UPDATE_BASE_URL);
}

QString composeAddress(const QString& base, const QString& action) {
    if (!action.startsWith(u'/'))
        return base + action;
    QString trimmed = base;
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed + action + u'?';
}

void API::sendRequest(const APIParameters& parameters, APICompletion completion) {
    // An address that does not parse is invalid here; the client answers it with an error and
    // no address, later, like any other failure.
    const QUrl address(composeAddress(updateBaseURL(), parameters.action), QUrl::StrictMode);
    const std::map<QString, QString> query{
        {QStringLiteral("name"), QString::fromLatin1(productIdentifier)},
        {QStringLiteral("builtdate"), buildDate()},
    };
    platform::services().http->get(
        address, query, [completion = std::move(completion)](const platform::HttpResponse& r) {
            completion(r.value, r.url, r.error);
        });
}

} // namespace app
