#pragma once

#include "platform/alerts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ManagedObjectContext {
public:
    virtual ~ManagedObjectContext() = default;
    virtual bool commitEditing() = 0;
    virtual bool hasChanges() const = 0;
    // On failure returns false and fills `error` when given.
    virtual bool save(Error* error) = 0;
};

class PersistentContainer {
public:
    virtual ~PersistentContainer() = default;
    // Opens the stores; the handler gets the error, or none on success.
    virtual void loadPersistentStores(std::function<void(const std::optional<Error>&)> handler) = 0;
    virtual ManagedObjectContext& viewContext() = 0;
};

class PersistentStores {
public:
    virtual ~PersistentStores() = default;
    virtual std::unique_ptr<PersistentContainer> makeContainer(const std::string& name) = 0;
};

} // namespace platform
