// Creation and deferred release of the native objects behind the four script classes.
#include "engine/render2d/nr/nr_objects.h"

#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/display_node.h"
#include "engine/render2d/nr/native_render.h"
#include "engine/render2d/renderer/opengl_renderer.h"

namespace larch {

const ScriptTypeTag NrNode::kTypeTag{"NrNode", &ScriptObject::kTypeTag};
const ScriptTypeTag NativeBitmapData::kTypeTag{"NativeBitmapData", &ScriptObject::kTypeTag};
const ScriptTypeTag NativeFilter::kTypeTag{"NativeFilter", &ScriptObject::kTypeTag};
const ScriptTypeTag NativeRenderBuffer::kTypeTag{"NativeRenderBuffer", &ScriptObject::kTypeTag};

// Works before nrInit as well, since objectList() makes the pair when there is none.
NrNode::NrNode(int32_t kind) : ScriptObject(kTypeTag), kind_(kind) {
    node_ = NativeRender::instance().objectList().createNode(kind_);
    // The link back lets the node clear `node_` through nativeObjectReleased() when it goes first,
    // so neither side keeps a dangling pointer.
    if (node_) node_->owner = this;
}

NrNode::~NrNode() {
    if (!node_) return;
    // Cleared before the release is scheduled: before nrInit the release happens at once, and the
    // node must not call back into an object being destroyed.
    node_->owner = nullptr;
    // A live node's display list is alive: it tells its owner when it goes.
    node_->list().scheduleNodeRelease(node_->id);
}

void NrNode::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

int32_t NrNode::nativeId() const { return node_ ? node_->id : -1; }

NativeBitmapData::NativeBitmapData() : ScriptObject(kTypeTag) {
    list_ = &NativeRender::instance().objectList();
    handle_ = list_->createBitmapData();
    // The handle can outlive its record, so both are tested here and wherever the record is used.
    if (handle_ && handle_->record) handle_->record->owner = this;
}

NativeBitmapData::~NativeBitmapData() {
    // Content that still exists belongs to a display list that is alive.
    if (!handle_ || !handle_->record) return;
    handle_->record->owner = nullptr;
    // `list_` is a plain pointer, used only after the record was found to exist.
    list_->scheduleBitmapDataRelease(handle_);
}

void NativeBitmapData::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

int32_t NativeBitmapData::nativeId() const { return handle_ && handle_->record ? handle_->record->id : -1; }

NativeFilter::NativeFilter() : ScriptObject(kTypeTag) {
    list_ = &NativeRender::instance().objectList();
    filter_ = list_->createFilter();
    if (filter_) filter_->owner = this;
}

NativeFilter::~NativeFilter() {
    if (!filter_) return;
    // Unlinked first for the same reason as a node; a non-null `filter_` also means that `list_`
    // can still be used.
    filter_->owner = nullptr;
    list_->scheduleFilterRelease(filter_->id);
}

void NativeFilter::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

void NativeFilter::setFilterData(const std::string& vertexSource, const std::string& fragmentSource,
                                 const std::string& uniformNames) {
    // Once the filter has been released, new shader sources are silently dropped.
    if (filter_) filter_->setShaders(vertexSource, fragmentSource, uniformNames);
}

// The target has no GL objects until nrActiveBuffer sizes it, which needs nrInit.
NativeRenderBuffer::NativeRenderBuffer() : ScriptObject(kTypeTag) {
    // Kept because the current renderer may be another one by the time this object dies.
    renderer_ = &NativeRender::instance().objectRenderer();
    target_ = renderer_->createRenderTarget();
    if (target_) target_->owner = this;
}

NativeRenderBuffer::~NativeRenderBuffer() {
    if (!target_) return;
    target_->owner = nullptr;
    // Null when the target's renderer is no longer the live pair's, as when shutdown() retired it
    // during a particle pass. No list would then end a frame for it, so the renderer releases the
    // target directly.
    DisplayList* list = NativeRender::instance().listOf(*renderer_);
    if (list) list->scheduleRenderTargetRelease(target_->id);
    else renderer_->releaseRenderTarget(target_->id);
}

void NativeRenderBuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

int32_t NativeRenderBuffer::nativeId() const { return target_ ? target_->id : -1; }

}  // namespace larch
