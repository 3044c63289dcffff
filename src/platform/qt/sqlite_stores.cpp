#include "platform/qt/sqlite_stores.h"

#include <sqlite3.h>

#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

Error sqliteError(const std::string& what, sqlite3* db, int rc) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Error{what, what + ": " + message};
}

bool exec(sqlite3* db, const char* sql, Error* error, const std::string& what) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = Error{what, what + ": " + (msg ? msg : sqlite3_errstr(rc))};
    sqlite3_free(msg);
    return false;
}

} // namespace

bool SqliteContext::save(Error* error) {
    const std::string what = "The store could not be saved.";
    if (!db_) {
        if (error)
            *error = Error{what, what + ": no store is open"};
        return false;
    }
    if (!exec(db_, "BEGIN IMMEDIATE", error, what))
        return false;
    if (!exec(db_, "COMMIT", error, what)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    changes_ = false;
    return true;
}

SqliteContainer::~SqliteContainer() {
    context_.setDatabase(nullptr);
    if (db_)
        sqlite3_close_v2(db_);
}

std::filesystem::path SqliteContainer::storePath(const std::string& name) {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory rules: a relative or empty value is ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / name / (name + ".sqlite");
}

void SqliteContainer::loadPersistentStores(
    std::function<void(const std::optional<Error>&)> handler) {
    const std::string what = "The persistent store could not be opened.";
    std::optional<Error> failure;
    if (!db_) {
        const std::filesystem::path path = storePath(name_);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            failure = Error{what, what + " " + path.parent_path().string() + ": " + ec.message()};
        } else {
            sqlite3* db = nullptr;
            const int rc = sqlite3_open_v2(path.c_str(), &db,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            // Writing the header makes the file a store at once, not at its first write.
            Error e;
            if (rc != SQLITE_OK) {
                failure = sqliteError(what + " " + path.string(), db, rc);
                sqlite3_close_v2(db);
            } else if (!exec(db, "PRAGMA user_version = 1", &e, what + " " + path.string())) {
                failure = e;
                sqlite3_close_v2(db);
            } else {
                db_ = db;
                context_.setDatabase(db_);
            }
        }
    }
    if (handler)
        handler(failure);
}

} // namespace platform
