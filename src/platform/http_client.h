#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

struct HttpResponse {
    std::optional<QJsonValue> value;  // decoded body on success
    std::optional<QUrl> url;          // the address the request went to
    std::optional<std::string> error; // set on failure
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // One GET with the parameters URL-encoded into the query; the completion runs once, later,
    // on the main thread.
    virtual void get(const QUrl& url, const std::map<QString, QString>& parameters,
                     std::function<void(const HttpResponse&)> completion) = 0;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual bool openURL(const QUrl& url) = 0;
    // Ends the process at once with `status`.
    virtual void exitProcess(int status) = 0;
};

} // namespace platform
