// The callbacks object of one indexedDB call: the script object held from the call until its
// answer has run (or was dropped), and the database handed to it wrapped once for both its
// onUpgradeNeeded and onSuccess.
#pragma once

#include "engine/core/script/script_callback_hold.h"
#include "engine/services/storage/bindings/indexed_db_script_object.h"
#include "engine/services/storage/indexed_db.h"

namespace larch {

class IndexedDBScriptListener final : public IndexedDBListener {
public:
    // Main thread.
    explicit IndexedDBScriptListener(ScriptObject* callbacks) : callbacks_(callbacks) {}

    void onUpgradeNeeded(const std::shared_ptr<IndexedDBDatabase>& database, uint32_t oldVersion,
                         uint32_t newVersion) override;
    void onOpened(const std::shared_ptr<IndexedDBDatabase>& database, uint32_t version) override;
    void onSuccessText(std::string_view text) override;
    void onSuccessCount(double count) override;
    void onError(std::string_view name) override;

private:
    // The database's script value: one native object per database for this listener.
    ScriptValue databaseValue(const std::shared_ptr<IndexedDBDatabase>& database);

    ScriptCallbackHold callbacks_;
    ObjectRef<IndexedDBScriptObject> database_;
};

}  // namespace larch
