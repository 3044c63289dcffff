#pragma once

#include "platform/http_client.h"

#include <QByteArray>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace platform {

// HttpClient on Qt Network. Lives on the main thread and is used from there: the network work
// runs on Qt's own threads and every completion comes back on the main thread.
class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;

    // A reply body longer than `maxReplyBytes` is dropped and the request fails; so does a
    // request that has not finished `transferTimeout` after it was sent, however slowly data
    // still trickles in. The defaults suit a small JSON answer.
    void get(const QUrl& url, const std::map<QString, QString>& parameters,
             std::function<void(const HttpResponse&)> completion) override;

    static constexpr qint64 kDefaultMaxReplyBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{30000};
    void setMaxReplyBytes(qint64 bytes) { maxReplyBytes_ = bytes; }
    void setTransferTimeout(std::chrono::milliseconds timeout) { transferTimeout_ = timeout; }

    // `url` with the parameters appended to its query: pairs in ascending key order, key and
    // value percent-escaped as query components, joined with "&".
    static QUrl withQuery(const QUrl& url, const std::map<QString, QString>& parameters);

    // The reply body as JSON: any value at the top level, null for an empty 204 / 205 body;
    // none (with `error` set) for anything else.
    static std::optional<QJsonValue> decodeBody(int status, const QByteArray& body,
                                                std::string* error);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    qint64 maxReplyBytes_ = kDefaultMaxReplyBytes;
    std::chrono::milliseconds transferTimeout_ = kDefaultTransferTimeout;
};

// Workspace on the desktop: the default handler for an address, and a plain process exit.
class QtWorkspace : public Workspace {
public:
    bool openURL(const QUrl& url) override;
    // Flushes the standard streams and exits without the application's quit sequence.
    void exitProcess(int status) override;
};

} // namespace platform
