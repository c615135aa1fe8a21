// Creating and releasing nodes, bitmap data and filters by id, and the deferred releases.
#include "engine/render2d/displaylist/display_list.h"

#include "engine/core/logger.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace larch {
namespace {

// Creates nodes, bitmap data and filters, files each under an id, and releases them by that id.
// Nodes and filters are owned through their table entry until the release function wraps the raw
// pointer in a unique_ptr again; bitmap data is kept alive by a handle and a record that refer to
// each other. The schedule functions release at once or, while deferReleases_ is set, queue the
// work for flushPendingReleases. A flush handles render targets last, because releasing a node can
// queue its cache target. Kinds 0 and 13 build the same class, and createNode makes 13 the root.
std::unique_ptr<DisplayNode> makeNodeOfKind(DisplayList& list, int32_t kind) {
    switch (kind) {
    case 0:
    case 13: return std::make_unique<ContainerNode>(list);
    case 1: return std::make_unique<BitmapNode>(list);
    case 7: return std::make_unique<TextFieldNode>(list);
    case 8: return std::make_unique<GraphicsNode>(list, 0);
    case 9: return std::make_unique<SpriteNode>(list);
    case 10: return std::make_unique<ParticleEmitterNode>(list);
    case 11: return std::make_unique<BitmapBatchNode>(list);
    case 12: return std::make_unique<MeshNode>(list);
    case 14: return std::make_unique<CachedBoundsContainerNode>(list);
    default: return nullptr;
    }
}

}  // namespace

DisplayList::DisplayList() : particleRandom_([] { return static_cast<int32_t>(std::rand()); }) {}

// True the first time a pair of kind and id is seen, and false for every pair once the set is
// full. The kind fills the upper 32 bits. The unsigned cast stops a negative id from spreading
// into them: kind 2 with id -1 gives 0x2FFFFFFFF.
bool DisplayList::firstMissing(int kind, int32_t id) {
    if (missingIds_.size() >= kMaxMissingIds) return false;
    return missingIds_.insert((static_cast<int64_t>(kind) << 32) | static_cast<uint32_t>(id)).second;
}

DisplayList::~DisplayList() {
    // Ids start at 1, and the release functions return early for an id that holds nothing, so gaps
    // in the table do no harm.
    for (size_t id = 1; id <= nodes_.used(); ++id) releaseNodeById(static_cast<int32_t>(id));
    for (size_t id = 1; id <= filters_.used(); ++id) releaseFilterById(static_cast<int32_t>(id));
    for (size_t id = 1; id <= bitmapData_.used(); ++id) destroyBitmapDataContent(static_cast<int32_t>(id));
    // What is left pending is only the render targets of the nodes released above.
    flushPendingReleases();
}

DisplayNode* DisplayList::createNode(int32_t kind) {
    std::unique_ptr<DisplayNode> node = makeNodeOfKind(*this, kind);
    if (!node) {
        LARCH_LOGE("create unknown type(%d) node", kind);
        return nullptr;
    }
    // On this and the next early return the unique_ptr still owns the node and deletes it.
    if (nodes_.live() >= kMaxNodes) return nullptr;
    const int id = nodes_.add(node.get());
    if (id == 0) return nullptr;
    node->id = id;
    // The graphics was built with owner id 0, as the id is known only after the table has accepted
    // the node. A sprite's inner graphics takes the sprite's id.
    if (node->type == kNodeGraphics) static_cast<GraphicsNode*>(node.get())->ownerId = id;
    if (node->type == kNodeSprite) static_cast<SpriteNode*>(node.get())->graphics().ownerId = id;
    if (kind == 13) rootId_ = id;
    // The id-table entry owns the node from here; releaseNodeById takes it back.
    return node.release();
}

void DisplayList::releaseNodeById(int32_t id) {
    DisplayNode* found = findNode(id);
    if (!found) return;
    // Takes ownership back from the table. The node is destroyed when this function returns, so
    // the links to it must all be undone before then.
    std::unique_ptr<DisplayNode> node(found);
    if (node->owner) node->owner->nativeObjectReleased();
    node->owner = nullptr;
    nodes_.remove(id);
    // A link is cleared only if it still points back at this id, so a mask that has since been
    // given to another node keeps its new partner.
    if (DisplayNode* mask = findNode(node->maskId); mask && mask->maskOwnerId == id) mask->maskOwnerId = 0;
    if (DisplayNode* masked = findNode(node->maskOwnerId); masked && masked->maskId == id) masked->maskId = 0;
    node->maskId = 0;
    node->maskOwnerId = 0;
    if (node->parent) node->parent->removeChild(node.get());
    if (node->cacheTargetId != 0) {
        // Goes through the scheduler, so the target is queued while releases are deferred.
        scheduleRenderTargetRelease(node->cacheTargetId);
        node->cacheTargetId = 0;
    }
    if (rootId_ == id) rootId_ = 0;
}

GraphicsNode* DisplayList::findGraphics(int32_t id) const {
    DisplayNode* node = findNode(id);
    if (!node) return nullptr;
    if (node->type == kNodeGraphics) return static_cast<GraphicsNode*>(node);
    // The inner graphics has no id of its own and is reached through the sprite's id.
    if (node->type == kNodeSprite) return &static_cast<SpriteNode*>(node)->graphics();
    return nullptr;
}

BitmapDataRef DisplayList::createBitmapData() {
    if (bitmapData_.live() >= kMaxBitmapData) return nullptr;
    auto handle = std::make_shared<BitmapDataHandle>();
    handle->record = std::make_unique<BitmapDataRecord>();
    BitmapDataRecord& record = *handle->record;
    record.id = bitmapData_.add(&record);
    // The record does not refer to the handle yet, so returning here frees both.
    if (record.id == 0) return nullptr;
    // Closes a reference cycle on purpose: the content stays alive without outside holders until
    // destroyBitmapDataContent breaks it.
    record.handle = handle;
    return handle;
}

BitmapDataRef DisplayList::findBitmapData(int32_t id) const {
    const auto* record = bitmapData_.get<BitmapDataRecord>(id);
    return record ? record->handle : nullptr;
}

void DisplayList::destroyBitmapDataContent(int32_t id) {
    auto* found = bitmapData_.get<BitmapDataRecord>(id);
    if (!found) return;
    // The handle gives up the record; the record's own handle reference goes with it.
    std::shared_ptr<BitmapDataHandle> handle = found->handle;
    // Whoever still holds the handle finds its record null from here on, which is the test the
    // bitmap and mesh nodes make before using the data.
    std::unique_ptr<BitmapDataRecord> record = std::move(handle->record);
    record->texture.reset();
    bitmapData_.remove(id);
}

FilterRecord* DisplayList::createFilter() {
    if (filters_.live() >= kMaxFilters) return nullptr;
    auto filter = std::make_unique<FilterRecord>();
    filter->id = filters_.add(filter.get());
    if (filter->id == 0) return nullptr;
    // Owned by its id-table entry until releaseFilterById.
    return filter.release();
}

void DisplayList::releaseFilterById(int32_t id) {
    FilterRecord* found = findFilter(id);
    if (!found) return;
    std::unique_ptr<FilterRecord> filter(found);
    // The owner is told while the filter still exists; the filter is deleted at the end of the
    // function.
    if (filter->owner) filter->owner->nativeObjectReleased();
    filters_.remove(id);
}

void DisplayList::scheduleNodeRelease(int32_t id) {
    if (deferReleases_) pendingNodes_.push_back(id);
    else releaseNodeById(id);
}

void DisplayList::scheduleBitmapDataRelease(BitmapDataRef handle) {
    // The queue holds the handle and not the id, so the flush can see whether the record has gone
    // in the meantime.
    if (deferReleases_) pendingBitmapData_.push_back(std::move(handle));
    else if (handle && handle->record) destroyBitmapDataContent(handle->record->id);
}

void DisplayList::scheduleFilterRelease(int32_t id) {
    if (deferReleases_) pendingFilters_.push_back(id);
    else releaseFilterById(id);
}

void DisplayList::scheduleRenderTargetRelease(int32_t id) {
    // Without a releaser set, an immediate request does nothing.
    if (deferReleases_) pendingRenderTargets_.push_back(id);
    else if (renderTargetReleaser_) renderTargetReleaser_(id);
}

// Empties the queues whether or not releases are deferred at the time.
void DisplayList::flushPendingReleases() {
    for (const BitmapDataRef& handle : pendingBitmapData_)
        if (handle && handle->record) destroyBitmapDataContent(handle->record->id);
    pendingBitmapData_.clear();
    for (int32_t id : pendingNodes_) releaseNodeById(id);
    pendingNodes_.clear();
    for (int32_t id : pendingFilters_) releaseFilterById(id);
    pendingFilters_.clear();
    // Releasing nodes above may have added their cache targets.
    for (int32_t id : pendingRenderTargets_)
        if (renderTargetReleaser_) renderTargetReleaser_(id);
    pendingRenderTargets_.clear();
}

void DisplayList::addUpdateCallback(int32_t nodeId) {
    // Each node id is kept once, in the order of first registration.
    if (std::find(updateCallbacks_.begin(), updateCallbacks_.end(), nodeId) == updateCallbacks_.end())
        updateCallbacks_.push_back(nodeId);
}

void DisplayList::removeUpdateCallback(int32_t nodeId) {
    std::erase(updateCallbacks_, nodeId);
}

void DisplayList::setParticleRandom(std::function<int32_t()> source) {
    // An empty source brings back std::rand, so particleRandom_ always holds something that can be
    // called.
    particleRandom_ = source ? std::move(source) : [] { return static_cast<int32_t>(std::rand()); };
}

const std::string* DisplayList::customFontPath(const std::string& name) const {
    const auto it = customFonts_.find(name);
    // Points into customFonts_, so it must not be used after the entry is removed; null means that
    // the name is not registered.
    return it == customFonts_.end() ? nullptr : &it->second;
}

}  // namespace larch
