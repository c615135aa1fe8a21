// The native object behind a database handle given to script (script class "indexedDB"): it
// shares the database with the answers still queued for it.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/services/storage/indexed_db.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>

namespace larch {

class IndexedDBScriptObject final : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    // Made once by the registration, kept for the process.
    static inline JSClassRef scriptClass = nullptr;

    explicit IndexedDBScriptObject(std::shared_ptr<IndexedDBDatabase> database)
        : ScriptObject(kTypeTag), database_(std::move(database)) {}

    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass, this); }
    IndexedDBDatabase& database() const { return *database_; }
    const std::shared_ptr<IndexedDBDatabase>& shared() const { return database_; }

private:
    std::shared_ptr<IndexedDBDatabase> database_;
};

}  // namespace larch
