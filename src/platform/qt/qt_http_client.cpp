#include "platform/qt/qt_http_client.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace platform {

namespace {

// What one request has taken in so far, and why it was cut short.
struct Transfer {
    QByteArray body;
    std::optional<std::string> cut;
};

HttpResponse responseOf(QNetworkReply& reply, const QUrl& address, Transfer& t) {
    if (t.cut)
        return {std::nullopt, address, *t.cut};
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return {std::nullopt, address, reply.errorString().toStdString()};
    const int code = status.toInt();
    if (code < 200 || code > 299)
        return {std::nullopt, address, "status code " + std::to_string(code)};
    if (reply.error() != QNetworkReply::NoError)
        return {std::nullopt, address, reply.errorString().toStdString()};
    std::string error;
    auto value = QtHttpClient::decodeBody(code, t.body, &error);
    if (!value)
        return {std::nullopt, address, error};
    return {std::move(value), address, std::nullopt};
}

} // namespace

QtHttpClient::QtHttpClient() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttpClient::~QtHttpClient() = default;

QUrl QtHttpClient::withQuery(const QUrl& url, const std::map<QString, QString>& parameters) {
    if (parameters.empty())
        return url;
    // Built by hand: QUrlQuery would re-encode, and the bytes on the wire must be these.
    QByteArray query;
    for (const auto& [key, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    const QString existing = url.query(QUrl::FullyEncoded);
    QUrl result = url;
    result.setQuery(existing.isEmpty() ? QString::fromLatin1(query)
                                       : existing + '&' + QString::fromLatin1(query),
                    QUrl::StrictMode);
    return result;
}

std::optional<QJsonValue> QtHttpClient::decodeBody(int status, const QByteArray& body,
                                                   std::string* error) {
    auto fail = [&](const char* why) -> std::optional<QJsonValue> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (body.isEmpty()) {
        if (status == 204 || status == 205)
            return QJsonValue(QJsonValue::Null);
        return fail("empty reply body");
    }
    // QJsonDocument takes only an array or an object at the top; inside an array of our own a
    // bare number or string parses too. Exactly one element, or "1,2" would pass as a value.
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray())
        return fail("reply body is not JSON");
    const QJsonArray wrapper = doc.array();
    if (wrapper.size() != 1)
        return fail("reply body is not JSON");
    return wrapper.at(0);
}

void QtHttpClient::get(const QUrl& url, const std::map<QString, QString>& parameters,
                       std::function<void(const HttpResponse&)> completion) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        // No request is made; the answer still comes later, as for any request.
        QMetaObject::invokeMethod(
            manager_.get(),
            [completion = std::move(completion)] {
                completion({std::nullopt, std::nullopt, std::string("invalid address")});
            },
            Qt::QueuedConnection);
        return;
    }
    const QUrl address = withQuery(url, parameters);
    QNetworkReply* reply = manager_->get(QNetworkRequest(address));
    // Qt buffers no more than this between our reads; what we keep is bounded below.
    reply->setReadBufferSize(maxReplyBytes_ + 1);
    auto transfer = std::make_shared<Transfer>();
    const qint64 limit = maxReplyBytes_;
    const auto cut = [reply, transfer](std::string why) {
        if (transfer->cut)
            return;
        transfer->cut = std::move(why);
        transfer->body.clear();
        if (!reply->isFinished())
            reply->abort(); // finished follows, and reports the cut
    };
    const auto take = [reply, transfer, limit, cut] {
        if (transfer->cut)
            return;
        const qint64 room = limit - transfer->body.size();
        transfer->body += reply->read(room + 1);
        if (transfer->body.size() > limit)
            cut("reply body larger than " + std::to_string(limit) + " bytes");
    };
    // A declared length over the limit ends the request before any of its body arrives.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, cut] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            cut("reply body larger than " + std::to_string(limit) + " bytes");
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // The whole request, not only a silence, has this long: a server that trickles a byte a
    // second is cut off too.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [cut] { cut("request timed out"); });
    timer->start(transferTimeout_);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, address, transfer, take, completion = std::move(completion)] {
                         take();
                         reply->deleteLater();
                         completion(responseOf(*reply, address, *transfer));
                     });
}

bool QtWorkspace::openURL(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void QtWorkspace::exitProcess(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace platform
