// The update check against a small HTTP server on 127.0.0.1, through the real Qt client.
#include "app/update/update_check.h"
#include "fakes/fake_platform.h"
#include "platform/qt/qt_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kDeadlineMs = 15000;

// Answers every request with `status` and `body`, and keeps each request's head (request line
// and headers) as it came off the wire.
class LocalServer {
public:
    LocalServer() {
        EXPECT_TRUE(server_.listen(QHostAddress(QHostAddress::LocalHost), 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
    }
    quint16 port() const { return server_.serverPort(); }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/check_update.php/").arg(port());
    }

    struct Request {
        QByteArray line;
        std::map<QByteArray, QByteArray> headers; // names in lower case
    };
    std::vector<Request> requests;
    int status = 200;
    QByteArray body;
    // When set, answers in place of status and body, once the request's head has arrived.
    std::function<void(QTcpSocket*)> respond;

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            auto answered = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                if (*answered)
                    return;
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                record(buffer->left(end));
                *answered = true;
                if (respond) {
                    respond(socket);
                    return;
                }
                QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Reply\r\n";
                head += "Content-Type: application/json\r\n";
                if (status != 204 && status != 205)
                    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
                head += "Connection: close\r\n\r\n";
                socket->write(head + body);
                socket->disconnectFromHost();
            });
        }
    }
    void record(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        Request r;
        r.line = lines.value(0).trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        requests.push_back(r);
    }

    QTcpServer server_;
};

struct Outcome {
    bool called = false;
    bool onMainThread = false;
    std::optional<QJsonValue> value;
    std::optional<QUrl> address;
    std::optional<std::string> error;
};

QByteArray compact(const QJsonValue& v) {
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        platform::services().http = &http; // the real client among the fakes
        qputenv("POINTERFORGE_UPDATE_URL", server.base().toUtf8());
        fake.app.overrideKeyWindow(&window);
    }
    void TearDown() override { qunsetenv("POINTERFORGE_UPDATE_URL"); }

    // sendRequest as the launch makes it, its completion recorded and then handed to
    // handleUpdateResponse.
    Outcome send(const QString& action = QStringLiteral("check_update.php")) {
        auto out = std::make_shared<Outcome>();
        app::APIParameters p;
        p.action = action;
        app::API::sendRequest(p, [out](const std::optional<QJsonValue>& v,
                                       const std::optional<QUrl>& a,
                                       const std::optional<std::string>& e) {
            EXPECT_FALSE(out->called) << "completion called twice";
            out->called = true;
            out->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            out->value = v;
            out->address = a;
            out->error = e;
            app::handleUpdateResponse(v, a, e);
        });
        EXPECT_FALSE(out->called) << "completion ran inside sendRequest";
        EXPECT_TRUE(QTest::qWaitFor([&] { return out->called; }, kDeadlineMs));
        EXPECT_TRUE(!out->called || out->onMainThread);
        return *out;
    }

    QUrl launchAddress(const QString& builtdate = QStringLiteral("20210907")) const {
        return QUrl(server.base() + "check_update.php?builtdate=" + builtdate +
                    "&name=lite_pointerforge");
    }

    fakes::FakePlatform fake;
    platform::QtHttpClient http;
    LocalServer server;
    QWidget window;
};

TEST_F(UpdateCheck, LaunchSendsOneGetWithTheSortedQueryAndNoHeaderOfOurs) {
    fake.bundle.info[QStringLiteral("CFBundleVersion")] = QStringLiteral("20240315");
    server.body = R"({"forceupdate":0,"newverpage":"https://example.org/download"})";

    app::startUpdateCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.alerts.sheets.empty(); }, kDeadlineMs));

    ASSERT_EQ(server.requests.size(), 1u);
    const auto& r = server.requests[0];
    EXPECT_EQ(r.line, "GET /check_update.php/check_update.php?builtdate=20240315"
                      "&name=lite_pointerforge HTTP/1.1");
    EXPECT_EQ(r.headers.count("content-length"), 0u);
    EXPECT_EQ(r.headers.count("content-type"), 0u);
    EXPECT_EQ(r.headers.count("transfer-encoding"), 0u);

    const auto& sheet = fake.alerts.sheets[0];
    EXPECT_EQ(sheet.window, &window);
    EXPECT_EQ(sheet.alert.messageText,
              "New version found! Please go to the official website to download the new "
              "version.");
    EXPECT_EQ(sheet.alert.informativeText, "");
    EXPECT_EQ(sheet.alert.buttons, (std::vector<std::string>{"Open link", "Cancel"}));
}

TEST_F(UpdateCheck, RepliesThatCallForAnUpdateAndWhatTheAlertDoes) {
    const std::vector<std::string> one{"Open link"};
    const std::vector<std::string> two{"Open link", "Cancel"};
    const std::vector<std::string> none{};
    struct Case {
        const char* body;
        std::vector<std::string> buttons; // empty: no alert
        int answer;
        const char* opened; // null: nothing opened
        std::optional<int> exitStatus;
    };
    const Case cases[] = {
        {R"({"forceupdate":1,"newverpage":"https://example.org/dl"})", one, 1000,
         "https://example.org/dl", 0},
        {R"({"forceupdate":1.0,"newverpage":"http://example.org/dl"})", one, 1000,
         "http://example.org/dl", 0},
        {R"({"forceupdate":"1","newverpage":"https://example.org/dl"})", two, 1000,
         "https://example.org/dl", std::nullopt},
        {R"({"forceupdate":1.5,"newverpage":"https://example.org/dl"})", two, 1000,
         "https://example.org/dl", std::nullopt},
        {R"({"newverpage":"https://example.org/dl"})", two, 1001, nullptr, std::nullopt},
        {R"({"forceupdate":"1","newverpage":"https://example.org/dl"})", two, 1001, nullptr,
         std::nullopt},
        // No page, or one that is not a web address: nothing opens and the process goes on.
        {R"({"forceupdate":1})", one, 1000, nullptr, std::nullopt},
        {R"({"forceupdate":1,"newverpage":42})", one, 1000, nullptr, std::nullopt},
        {R"({"forceupdate":1,"newverpage":"file:///etc/passwd"})", one, 1000, nullptr,
         std::nullopt},
        {R"({"forceupdate":1,"newverpage":"x-helper://run?cmd=rm"})", one, 1000, nullptr,
         std::nullopt},
        {R"({"forceupdate":1,"newverpage":"/download.html"})", one, 1000, nullptr, std::nullopt},
        {R"({"forceupdate":1,"newverpage":"sh -c reboot"})", one, 1000, nullptr, std::nullopt},
        // "shouldupdate" gates the alert when present.
        {R"({"shouldupdate":true,"newverpage":"https://example.org/dl"})", two, 1000,
         "https://example.org/dl", std::nullopt},
        {R"({"shouldupdate":1,"forceupdate":1,"newverpage":"https://example.org/dl"})", one, 1000,
         "https://example.org/dl", 0},
        {R"({"shouldupdate":false,"forceupdate":1,"newverpage":"https://example.org/dl"})", none, 0,
         nullptr, std::nullopt},
        {R"({"shouldupdate":0,"newverpage":"https://example.org/dl"})", none, 0, nullptr,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        fake.alerts.sheets.clear();
        fake.workspace.opened.clear();
        fake.workspace.exitStatus.reset();
        server.body = c.body;

        const Outcome out = send();
        ASSERT_FALSE(out.error.has_value()) << *out.error;
        if (c.buttons.empty()) {
            EXPECT_TRUE(fake.alerts.sheets.empty());
            continue;
        }
        ASSERT_EQ(fake.alerts.sheets.size(), 1u);
        EXPECT_EQ(fake.alerts.sheets[0].alert.buttons, c.buttons);
        fake.alerts.answerSheet(c.answer);
        if (c.opened) {
            ASSERT_EQ(fake.workspace.opened.size(), 1u);
            EXPECT_EQ(fake.workspace.opened[0], QUrl(QString::fromUtf8(c.opened)));
        } else {
            EXPECT_TRUE(fake.workspace.opened.empty());
        }
        EXPECT_EQ(fake.workspace.exitStatus, c.exitStatus);
    }
}

TEST_F(UpdateCheck, RepliesThatAreNotAnUpdateShowNothing) {
    struct Case {
        int status;
        QByteArray body;
        const char* value; // the decoded value as compact JSON; null: a failure
    };
    const Case cases[] = {
        {200, "[1,2]", "[1,2]"},
        {200, "42", "42"},
        {200, R"("1")", R"("1")"},
        {200, "null", "null"},
        {204, "", "null"},
        {205, "", "null"},
        {200, " \n[{\"forceupdate\":1}] ", "[{\"forceupdate\":1}]"},
        {200, "", nullptr},
        {200, " ", nullptr},
        {200, "not json", nullptr},
        {200, "1,2", nullptr},
        {200, R"({"forceupdate":1} {})", nullptr},
        {200, "[\"\xff\"]", nullptr},
        {404, R"({"forceupdate":1,"newverpage":"https://example.org/dl"})", nullptr},
        {500, R"({"forceupdate":1,"newverpage":"https://example.org/dl"})", nullptr},
        {301, R"({"forceupdate":1,"newverpage":"https://example.org/dl"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body.toStdString());
        server.status = c.status;
        server.body = c.body;

        const Outcome out = send();
        EXPECT_EQ(out.address, launchAddress());
        if (c.value) {
            EXPECT_FALSE(out.error.has_value());
            ASSERT_TRUE(out.value.has_value());
            EXPECT_EQ(compact(*out.value), "[" + QByteArray(c.value) + "]");
        } else {
            EXPECT_FALSE(out.value.has_value());
            EXPECT_TRUE(out.error.has_value());
        }
        EXPECT_TRUE(fake.alerts.sheets.empty());
    }
}

TEST_F(UpdateCheck, RefusedConnectionIsSilent) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        closedPort = probe.serverPort();
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/check_update.php/").arg(closedPort);
    qputenv("POINTERFORGE_UPDATE_URL", base.toUtf8());

    const Outcome out = send();
    EXPECT_TRUE(out.error.has_value());
    EXPECT_FALSE(out.value.has_value());
    EXPECT_EQ(out.address,
              QUrl(base + "check_update.php?builtdate=20210907&name=lite_pointerforge"));
    EXPECT_TRUE(fake.alerts.sheets.empty());
    EXPECT_TRUE(fake.workspace.opened.empty());
}

TEST_F(UpdateCheck, WithoutAKeyWindowTheAlertIsDroppedAndNotAskedAgain) {
    fake.app.overrideKeyWindow(nullptr);
    server.body = R"({"forceupdate":1,"newverpage":"https://example.org/dl"})";

    const Outcome out = send();
    ASSERT_TRUE(out.value.has_value());
    EXPECT_TRUE(fake.alerts.sheets.empty());
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_FALSE(fake.workspace.exitStatus.has_value());
}

TEST_F(UpdateCheck, AddressRuleForTheAction) {
    server.body = "{}";
    struct Case {
        const char* action;
        const char* target;
    };
    const Case cases[] = {
        {"check_update.php",
         "/check_update.php/check_update.php?builtdate=20210907&name=lite_pointerforge"},
        {"/status", "/check_update.php/status?builtdate=20210907&name=lite_pointerforge"},
        {"", "/check_update.php/?builtdate=20210907&name=lite_pointerforge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        server.requests.clear();
        const Outcome out = send(QString::fromUtf8(c.action));
        ASSERT_EQ(server.requests.size(), 1u);
        EXPECT_EQ(server.requests[0].line, "GET " + QByteArray(c.target) + " HTTP/1.1");
        EXPECT_EQ(out.address,
                  QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + c.target));
    }
}

TEST_F(UpdateCheck, AnAddressThatDoesNotParseMakesNoRequest) {
    qputenv("POINTERFORGE_UPDATE_URL", "http://exa mple/check_update.php/");
    const Outcome out = send();
    EXPECT_TRUE(out.error.has_value());
    EXPECT_FALSE(out.address.has_value());
    EXPECT_FALSE(out.value.has_value());
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(UpdateCheck, QueryPairsAreSortedAndEscapedAsQueryComponents) {
    server.body = "{}";
    bool done = false;
    std::optional<QUrl> sent;
    const std::map<QString, QString> parameters{
        {QStringLiteral("q"), QString::fromUtf8("a b&c=d/é+?#%😀")},
        {QStringLiteral("k y"), QStringLiteral("x~-._")},
    };
    http.get(QUrl(QStringLiteral("http://127.0.0.1:%1/p").arg(server.port())), parameters,
             [&](const platform::HttpResponse& r) {
                 done = true;
                 sent = r.url;
             });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kDeadlineMs));
    const QByteArray target = "/p?k%20y=x~-._&q=a%20b%26c%3Dd%2F%C3%A9%2B%3F%23%25%F0%9F%98%80";
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].line, "GET " + target + " HTTP/1.1");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->toEncoded(), "http://127.0.0.1:" + QByteArray::number(server.port()) + target);
}

// The reply is read up to 64 KiB, and the whole request has a time limit; past either, the
// check ends as a failed request does: no value, an error, nothing shown.
TEST_F(UpdateCheck, LargeEndlessAndSlowRepliesEndTheCheckSilently) {
    using namespace std::chrono_literals;
    const qint64 limit = platform::QtHttpClient::kDefaultMaxReplyBytes;
    EXPECT_EQ(limit, 65536);
    EXPECT_EQ(platform::QtHttpClient::kDefaultTransferTimeout, 30s);
    http.setTransferTimeout(1500ms);

    // An update reply padded to `size` bytes.
    const auto padded = [](qint64 size) {
        QByteArray b = R"({"newverpage":"https://example.org/dl","pad":")";
        const QByteArray end = "\"}";
        b += QByteArray(size - b.size() - end.size(), 'x');
        return b + end;
    };
    const auto head = [](const QByteArray& more) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + more + "\r\n";
    };
    // Writes `chunk` every 2 ms until the client goes, or `count` times.
    const auto stream = [](QTcpSocket* socket, QByteArray chunk, int count) {
        auto* timer = new QTimer(socket);
        auto left = std::make_shared<int>(count);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, chunk, left, timer] {
            if (socket->state() != QAbstractSocket::ConnectedState || (*left)-- == 0) {
                timer->stop();
                return;
            }
            socket->write(chunk);
        });
        timer->start(2);
    };
    const std::string tooLarge = "reply body larger than 65536 bytes";
    struct Case {
        const char* name;
        std::function<void(QTcpSocket*)> respond;
        std::optional<std::string> error; // none: the reply is taken
    };
    const Case cases[] = {
        {"exactly the limit",
         [&](QTcpSocket* s) {
             const QByteArray b = padded(limit);
             s->write(head("Content-Length: " + QByteArray::number(b.size()) + "\r\n") + b);
             s->disconnectFromHost();
         },
         std::nullopt},
        {"one byte over, declared",
         [&](QTcpSocket* s) {
             const QByteArray b = padded(limit + 1);
             s->write(head("Content-Length: " + QByteArray::number(b.size()) + "\r\n") + b);
             s->disconnectFromHost();
         },
         tooLarge},
        {"200 MB declared, body streamed",
         [&](QTcpSocket* s) {
             s->write(head("Content-Length: 209715200\r\n"));
             stream(s, QByteArray(64 * 1024, ' '), 3200);
         },
         tooLarge},
        {"undeclared length, one byte over",
         [&](QTcpSocket* s) {
             s->write(head("Connection: close\r\n") + padded(limit + 1));
             s->disconnectFromHost();
         },
         tooLarge},
        {"endless chunked",
         [&](QTcpSocket* s) {
             s->write(head("Transfer-Encoding: chunked\r\n"));
             stream(s, "1000\r\n" + QByteArray(4096, ' ') + "\r\n", -1);
         },
         tooLarge},
        {"never answers", [](QTcpSocket*) {}, "request timed out"},
        {"a byte at a time",
         [&](QTcpSocket* s) {
             s->write(head("Content-Length: 1000\r\n"));
             stream(s, " ", 1000); // 2 s for the whole body, past the time limit
         },
         "request timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.alerts.sheets.clear();
        server.respond = c.respond;
        QElapsedTimer clock;
        clock.start();
        const Outcome out = send();
        ASSERT_TRUE(out.called);
        EXPECT_EQ(out.address, launchAddress());
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.value.has_value(), !c.error);
        EXPECT_EQ(fake.alerts.sheets.size(), c.error ? 0u : 1u);
        if (c.error && *c.error != tooLarge) {
            EXPECT_GE(clock.elapsed(), 1400) << "ended by the time limit";
        }
    }
    EXPECT_TRUE(fake.workspace.opened.empty());
    EXPECT_FALSE(fake.workspace.exitStatus.has_value());
}

TEST_F(UpdateCheck, WhenThePageCannotBeOpenedItsAddressIsShownAndAForcedUpdateEndsAfterIt) {
    fake.workspace.opens = false;
    for (const int force : {1, 0}) {
        SCOPED_TRACE(force);
        fake.alerts.sheets.clear();
        fake.alerts.modals.clear();
        fake.workspace.exitStatus.reset();
        server.body = QByteArray(R"({"forceupdate":)") + QByteArray::number(force) +
                      R"(,"newverpage":"https://example.org/dl?v=2"})";
        ASSERT_FALSE(send().error.has_value());
        ASSERT_EQ(fake.alerts.sheets.size(), 1u);
        bool endedBeforeSeen = false;
        fake.alerts.whileModal = [&] { endedBeforeSeen = fake.workspace.exitStatus.has_value(); };
        fake.alerts.answerSheet(platform::AlertFirstButtonReturn);
        EXPECT_EQ(fake.workspace.opened.back(), QUrl("https://example.org/dl?v=2"));
        ASSERT_EQ(fake.alerts.modals.size(), 1u);
        EXPECT_EQ(fake.alerts.modals[0].messageText, "The download page could not be opened.");
        EXPECT_EQ(fake.alerts.modals[0].informativeText, "https://example.org/dl?v=2");
        EXPECT_EQ(fake.alerts.modals[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_FALSE(endedBeforeSeen);
        EXPECT_EQ(fake.workspace.exitStatus, force == 1 ? std::optional<int>(0) : std::nullopt);
    }
}

TEST(UpdateBuildDate, DefaultsWhenTheBundleVersionIsNotAString) {
    fakes::FakePlatform fake;
    fake.bundle.info[QStringLiteral("CFBundleVersion")] = 20240315;
    EXPECT_EQ(app::buildDate(), QStringLiteral("20210907"));
    // Computed once: a later change of the bundle does not show.
    fake.bundle.info[QStringLiteral("CFBundleVersion")] = QStringLiteral("20240315");
    EXPECT_EQ(app::buildDate(), QStringLiteral("20210907"));
}

TEST(UpdateBaseURL, BuildSettingUnlessTheEnvironmentOverrides) {
    qunsetenv("POINTERFORGE_UPDATE_URL");
    const QUrl configured(app::updateBaseURL(), QUrl::StrictMode);
    EXPECT_TRUE(configured.isValid());
    EXPECT_TRUE(configured.path().endsWith(QStringLiteral("/check_update.php/")));
    qputenv("POINTERFORGE_UPDATE_URL", "http://127.0.0.1:1/check_update.php/");
    EXPECT_EQ(app::updateBaseURL(), QStringLiteral("http://127.0.0.1:1/check_update.php/"));
    qunsetenv("POINTERFORGE_UPDATE_URL");
}

} // namespace
