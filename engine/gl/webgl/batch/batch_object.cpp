// The batch slot's life: it holds its batch, and leaves the batch's table when it goes.
#include "engine/gl/webgl/batch/batch_object.h"

#include "engine/core/script/js_string.h"
#include "engine/gl/webgl/batch/gl_batch.h"

namespace larch {

const ScriptTypeTag BatchObject::kTypeTag{"BatchObject", &ScriptObject::kTypeTag};

BatchObject::BatchObject(GLBatch& owner) : ScriptObject(kTypeTag) { owner_.reset(&owner); }

BatchObject::~BatchObject() {
    holdRecord(nullptr, kEmpty);
    if (id_ != -1) owner_->objectTable_.remove(id_);
    owner_.reset();
}

namespace {

const jsc::CachedString kRecordLink("$record");
const jsc::CachedString kSlotLink("$slot");

}  // namespace

void BatchObject::holdRecord(ScriptObject* record, Kind kind) {
    if (object_) {
        // Only this slot's entry: another slot may have been given the record since.
        const auto found = owner_->slotsByRecord_.find(object_.get());
        if (found != owner_->slotsByRecord_.end() && found->second == this) owner_->slotsByRecord_.erase(found);
    }
    object_.reset(record);
    kind_ = kind;
    if (record) owner_->slotsByRecord_[record] = this;
    tieToRecord();
}

void BatchObject::createWrapper(JSContextRef ctx) {
    jsc::createWrapper(ctx, scriptClass, this);
    tieToRecord();
}

// The game holds the slot; the GL state holds the record, and keeps its wrapper alive while a page
// can read it back (a binding, an attachment): the two wrappers keep each other, so that the game's
// handle, and what it set on it, lives while either is reachable.
void BatchObject::tieToRecord() {
    JSObjectRef own = liveWrapper();
    if (!own || !object_) return;
    if (!object_->liveWrapper()) object_->createWrapper(context());
    webglLinkWrapper(*this, kRecordLink.get(), object_.get());
    webglLinkWrapper(*object_.get(), kSlotLink.get(), this);
}

}  // namespace larch
