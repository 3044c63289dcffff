#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace app {

// The request's parameters: `action` is appended to the base address.
struct APIParameters {
    QString action; // "" by default
};

// The decoded reply (any JSON value), the address the request went to, and an error.
using APICompletion =
    std::function<void(const std::optional<QJsonValue>& value, const std::optional<QUrl>& address,
                       const std::optional<std::string>& error)>;

class API {
public:
    API() = delete;
    // One GET to the update service with "name" and "builtdate"; returns at once, and the
    // completion runs later, once, on the main thread.
    static void sendRequest(const APIParameters& parameters, APICompletion completion);
};

// The product identifier sent as "name".
inline constexpr const char* productIdentifier = "lite_pointerforge";

// The bundle's "CFBundleVersion" when it is a string, else "20210907"; read once per process.
const QString& buildDate();

// The update service's base address: POINTERFORGE_UPDATE_URL when set, else the build's
// PF_UPDATE_BASE_URL.
QString updateBaseURL();

// The address text for `action` on `base`: base + action, or, for an action with a leading
// "/", base without its final "/" + action + "?".
QString composeAddress(const QString& base, const QString& action);

} // namespace app
