// The delegate's persistent store on a real SQLite file under a private XDG_DATA_HOME.
#include "app/app_delegate.h"
#include "app/storyboard/main_storyboard.h"
#include "fakes/fake_platform.h"
#include "platform/qt/sqlite_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The fake platform with the real SQLite stores and a data directory of its own.
struct RealStore {
    RealStore() {
        EXPECT_TRUE(dir.isValid());
        setenv("XDG_DATA_HOME", dir.path().toLocal8Bit().constData(), 1);
        platform::services().stores = &stores;
        p.app.setDelegate(&d);
        p.app.setMainStoryboard(&storyboard);
        d.exitLoop = [](int) {};
    }
    ~RealStore() {
        p.app.setDelegate(nullptr);
        p.app.setMainStoryboard(nullptr);
    }
    fs::path file() const {
        return fs::path(dir.path().toStdString()) / "Pointerforge" / "Pointerforge.sqlite";
    }
    // Launch as main() does.
    void launch() {
        storyboard.instantiateInitialController()->makeKeyAndOrderFront();
        d.applicationDidFinishLaunching();
    }

    QTemporaryDir dir;
    fakes::FakePlatform p;
    platform::SqliteStores stores;
    app::MainStoryboard storyboard;
    app::AppDelegate d;
};

// Whether `path` is a SQLite database that another connection can read.
bool isSqliteStore(const fs::path& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

TEST(PersistentStore, TheFileAppearsAtTheFirstSaveOrQuitAndNotAtLaunch) {
    for (const bool bySave : {true, false}) {
        SCOPED_TRACE(bySave ? "Save" : "quit");
        RealStore t;
        t.launch();
        EXPECT_FALSE(fs::exists(t.file().parent_path())) << "nothing on disk at launch";
        if (bySave) {
            t.d.saveAction();
        } else {
            EXPECT_EQ(t.d.applicationShouldTerminate(), app::TerminateNow);
        }
        EXPECT_TRUE(isSqliteStore(t.file()));
        EXPECT_TRUE(t.p.console.logs.empty());
        EXPECT_TRUE(t.p.alerts.presentedErrors.empty());
    }
}

TEST(PersistentStore, AFailedSaveOnTheFileIsPresentedWithSqlitesMessage) {
    RealStore t;
    t.d.saveAction();
    auto& context = dynamic_cast<platform::SqliteContext&>(t.d.persistentContainer().viewContext());
    EXPECT_FALSE(context.hasChanges());
    context.markChanged();

    // Another process holds the file's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(t.file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    t.p.alerts.modalAnswers.push_back(platform::AlertSecondButtonReturn);
    EXPECT_EQ(t.d.applicationShouldTerminate(), app::TerminateCancel);
    ASSERT_EQ(t.p.alerts.presentedErrors.size(), 1u);
    EXPECT_NE(t.p.alerts.presentedErrors[0].description.find("database is locked"),
              std::string::npos)
        << t.p.alerts.presentedErrors[0].description;
    EXPECT_EQ(t.p.alerts.modals.size(), 1u);
    EXPECT_TRUE(context.hasChanges()) << "unsaved changes stay";

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(t.d.applicationShouldTerminate(), app::TerminateNow);
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(t.p.alerts.presentedErrors.size(), 1u);
}

TEST(PersistentStore, AStoreThatCannotBeCreatedIsLoggedAndQuitStillWorks) {
    RealStore t;
    // A file where the store's folder should be.
    std::ofstream(fs::path(t.dir.path().toStdString()) / "Pointerforge") << "not a folder";
    EXPECT_EQ(t.d.applicationShouldTerminate(), app::TerminateNow);
    ASSERT_EQ(t.p.console.logs.size(), 1u);
    EXPECT_EQ(t.p.console.logs[0].rfind("Unresolved error ", 0), 0u) << t.p.console.logs[0];
    EXPECT_GT(t.p.console.logs[0].size(), std::string("Unresolved error ").size());
    t.d.saveAction();
    EXPECT_TRUE(t.p.alerts.presentedErrors.empty()) << "no changes, nothing to save";
}

TEST(PersistentStore, ThePathFollowsXdgDataHomeAndFallsBackToTheHomeFolder) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(platform::SqliteContainer::storePath("Pointerforge"),
              fs::path("/data/x/Pointerforge/Pointerforge.sqlite"));
    for (const char* unusable : {"", "relative/dir"}) {
        setenv("XDG_DATA_HOME", unusable, 1);
        EXPECT_EQ(platform::SqliteContainer::storePath("Pointerforge"),
                  fs::path("/home/someone/.local/share/Pointerforge/Pointerforge.sqlite"));
    }
}

} // namespace
