#pragma once

#include "platform/persistent_store.h"

#include <filesystem>

struct sqlite3;

namespace platform {

// The context of a SQLite store. Nothing of the system's own lives in the store, so it only has
// changes when something marks them.
class SqliteContext : public ManagedObjectContext {
public:
    bool commitEditing() override { return true; }
    bool hasChanges() const override { return changes_; }
    // One transaction on the store's file; clears the changes when it commits.
    bool save(Error* error) override;

    void markChanged() { changes_ = true; }
    void setDatabase(sqlite3* db) { db_ = db; }

private:
    sqlite3* db_ = nullptr;
    bool changes_ = false;
};

class SqliteContainer : public PersistentContainer {
public:
    explicit SqliteContainer(std::string name) : name_(std::move(name)) {}
    ~SqliteContainer() override;
    SqliteContainer(const SqliteContainer&) = delete;
    SqliteContainer& operator=(const SqliteContainer&) = delete;

    // Creates the folder and the file when they are missing.
    void loadPersistentStores(std::function<void(const std::optional<Error>&)> handler) override;
    ManagedObjectContext& viewContext() override { return context_; }

    // $XDG_DATA_HOME (or ~/.local/share) / name / name.sqlite
    static std::filesystem::path storePath(const std::string& name);

private:
    std::string name_;
    sqlite3* db_ = nullptr;
    SqliteContext context_;
};

// Containers whose store is a SQLite file in the user's data directory.
class SqliteStores : public PersistentStores {
public:
    // Touches no file: the store is opened by loadPersistentStores.
    std::unique_ptr<PersistentContainer> makeContainer(const std::string& name) override {
        return std::make_unique<SqliteContainer>(name);
    }
};

} // namespace platform
