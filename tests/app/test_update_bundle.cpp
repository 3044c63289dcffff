// The real bundle information and the real process exit of the workspace.
#include "platform/qt/info_bundle.h"
#include "platform/qt/qt_http_client.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(UpdateInfoBundle, CarriesTheBuildDateAsBundleVersion) {
    const QVariantMap info = platform::InfoBundle().infoDictionary();
    const QVariant version = info.value(QStringLiteral("CFBundleVersion"));
    ASSERT_EQ(version.typeId(), QMetaType::QString);
    const QString text = version.toString();
    ASSERT_EQ(text.size(), 8);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(date.isValid()) << text.toStdString();
    EXPECT_LE(date, QDateTime::currentDateTimeUtc().date());
    EXPECT_EQ(info.value(QStringLiteral("CFBundleName")).toString(),
              QStringLiteral("Pointerforge"));
}

TEST(UpdateWorkspaceDeathTest, ExitProcessEndsWithTheStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::QtWorkspace workspace;
    EXPECT_EXIT(workspace.exitProcess(3), ::testing::ExitedWithCode(3), "");
}

} // namespace
