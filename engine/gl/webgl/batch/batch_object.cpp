// The batch slot's life: it holds its batch, and leaves the batch's table when it goes.
#include "engine/gl/webgl/batch/batch_object.h"

#include "engine/gl/webgl/batch/gl_batch.h"

namespace larch {

const ScriptTypeTag BatchObject::kTypeTag{"BatchObject", &ScriptObject::kTypeTag};

BatchObject::BatchObject(GLBatch& owner) : ScriptObject(kTypeTag) { owner_.reset(&owner); }

BatchObject::~BatchObject() {
    holdRecord(nullptr, kEmpty);
    if (id_ != -1) owner_->objectTable_.remove(id_);
    owner_.reset();
}

void BatchObject::holdRecord(ScriptObject* record, Kind kind) {
    if (object_) {
        // Only this slot's entry: another slot may have been given the record since.
        const auto found = owner_->slotsByRecord_.find(object_.get());
        if (found != owner_->slotsByRecord_.end() && found->second == this) owner_->slotsByRecord_.erase(found);
    }
    object_.reset(record);
    kind_ = kind;
    if (record) owner_->slotsByRecord_[record] = this;
}

void BatchObject::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

}  // namespace larch
