// The display list: owner of every node, bitmap data and filter by id, the root, the objects
// whose release waits for the end of the frame, the running particle systems, and the things a
// game sets once for all nodes (custom fonts, the particle random source). Main thread only.
#pragma once

#include "engine/core/object_id_table.h"
#include "engine/render2d/displaylist/display_objects.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace larch {

class DisplayNode;
class GraphicsNode;
class TextFieldNode;

class DisplayList {
public:
    DisplayList();
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // Live nodes beyond this are refused (a script creating nodes in a loop).
    static constexpr size_t kMaxNodes = 1u << 20;
    static constexpr size_t kMaxFilters = 1u << 16;
    static constexpr size_t kMaxBitmapData = 1u << 20;

    // A node of a script kind (0, 1, 7 to 14), registered with its id; kind 13 also becomes the
    // root. Null for an unknown kind (logged) or when the table is full.
    DisplayNode* createNode(int32_t kind);
    // Deletes the node: owner told, id freed, mask links cleared on both ends, taken out of its
    // parent, its cache target given back. Ids that name no node are ignored.
    void releaseNodeById(int32_t id);
    DisplayNode* findNode(int32_t id) const { return nodes_.get<DisplayNode>(id); }
    // The node itself for a graphics node, a sprite's graphics, else null.
    GraphicsNode* findGraphics(int32_t id) const;
    DisplayNode* root() const { return findNode(rootId_); }
    size_t liveNodeCount() const { return nodes_.live(); }

    BitmapDataRef createBitmapData();
    // A counted reference to the handle of a live bitmap data, or null.
    BitmapDataRef findBitmapData(int32_t id) const;
    // The texture is dropped, the id freed, holders see an empty handle.
    void destroyBitmapDataContent(int32_t id);

    FilterRecord* createFilter();
    FilterRecord* findFilter(int32_t id) const { return filters_.get<FilterRecord>(id); }
    void releaseFilterById(int32_t id);

    // Deferred release of objects whose script side has gone; done by flushPendingReleases after
    // the renderer has executed the frame, or at once while releases are not deferred.
    void scheduleNodeRelease(int32_t id);
    void scheduleBitmapDataRelease(BitmapDataRef handle);
    void scheduleFilterRelease(int32_t id);
    void scheduleRenderTargetRelease(int32_t id);
    void flushPendingReleases();
    // Deferred unless told otherwise: a list no renderer draws from yet has no frame to wait for.
    void deferReleases(bool defer) { deferReleases_ = defer; }
    // The renderer deletes its render targets through this; without it the ids are dropped.
    void setRenderTargetReleaser(std::function<void(int32_t)> releaser) { renderTargetReleaser_ = std::move(releaser); }
    // The renderer lays text fields out through this, so that one measured before it is drawn
    // (under a mask, a filter or a cached parent) has its box; without it the box stays as it is.
    void setTextLayout(std::function<void(TextFieldNode&)> layout) { textLayout_ = std::move(layout); }
    void layOutText(TextFieldNode& field) const {
        if (textLayout_) textLayout_(field);
    }

    // Particle systems that advance every frame, by node id in the order they started.
    void addUpdateCallback(int32_t nodeId);
    void removeUpdateCallback(int32_t nodeId);
    const std::vector<int32_t>& updateCallbacks() const { return updateCallbacks_; }

    // A uniform source of 0..2147483647 for particle spread; rand() unless replaced.
    void setParticleRandom(std::function<int32_t()> source);
    int32_t particleRandom() const { return particleRandom_(); }

    // True the first time an update command names this id of this kind of object (the executor's
    // numbering) while it names nothing, so that a script that sends the command every frame is
    // told once; past kMaxMissingIds such ids, always false.
    bool firstMissing(int kind, int32_t id);
    static constexpr size_t kMaxMissingIds = 1024;

    void registerCustomFont(const std::string& name, const std::string& path) { customFonts_[name] = path; }
    // The font file registered under the name, or null.
    const std::string* customFontPath(const std::string& name) const;

private:
    ObjectIdTable nodes_;
    ObjectIdTable bitmapData_;
    ObjectIdTable filters_;
    int32_t rootId_ = 0;
    bool deferReleases_ = true;
    std::vector<int32_t> pendingNodes_;
    std::vector<BitmapDataRef> pendingBitmapData_;
    std::vector<int32_t> pendingFilters_;
    std::vector<int32_t> pendingRenderTargets_;
    std::function<void(int32_t)> renderTargetReleaser_;
    std::function<void(TextFieldNode&)> textLayout_;
    std::vector<int32_t> updateCallbacks_;
    std::function<int32_t()> particleRandom_;
    std::map<std::string, std::string> customFonts_;
    std::unordered_set<int64_t> missingIds_;
};

}  // namespace larch
