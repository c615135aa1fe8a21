// Fuzz target: the display-list update stream, the words a game script writes each frame. The
// input's bytes are the words, run over a small scene holding one node of every kind, two bitmap
// data and two filters; afterwards the tree must still be a tree and every link must match.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/update_stream.h"

#include <cstring>
#include <vector>

namespace larch::fuzz {
namespace {

// Script kinds of the scene's nodes, ids 1 to 10 in this order.
constexpr int32_t kUpdateFuzzKinds[] = {13, 0, 1, 7, 8, 9, 10, 11, 12, 14};
constexpr int32_t kUpdateFuzzNodes = static_cast<int32_t>(std::size(kUpdateFuzzKinds));

void updateFuzzCheckNode(DisplayList& list, DisplayNode& node) {
    // Walking up ends within the node count: no cycle.
    int32_t steps = 0;
    for (DisplayNode* up = node.parent; up; up = up->parent) require(++steps <= kUpdateFuzzNodes, "the parent chain has no cycle");
    if (node.parent) {
        const auto& siblings = node.parent->children();
        require(std::count(siblings.begin(), siblings.end(), &node) == 1, "a child is listed once by its parent");
    }
    if (isContainerType(node.type)) {
        for (DisplayNode* child : static_cast<ContainerNode&>(node).children())
            require(child->parent == &node, "every child names its container as parent");
    }
    if (DisplayNode* mask = list.findNode(node.maskId)) require(mask->maskOwnerId == node.id, "a mask names the node it masks");
    if (DisplayNode* masked = list.findNode(node.maskOwnerId)) require(masked->maskId == node.id, "a masked node names its mask");
    if (node.type == kNodeParticle) {
        auto& particles = static_cast<ParticleSystemNode&>(node);
        require(particles.particleCount == static_cast<int32_t>(particles.liveParticles().size()), "the particle count matches");
        require(particles.particleCount <= ParticleSystemNode::kMaxParticles, "particles stay under the cap");
    }
    Rect bounds;
    node.measureBounds(bounds);
}

void updateFuzzCheckFilter(const FilterRecord& filter) {
    const size_t size = filter.uniformData().size();
    for (const UniformSlot& slot : filter.uniformSlots()) {
        require(slot.offset >= 0 && slot.length >= 0, "uniform slots are not negative");
        require(static_cast<size_t>(slot.offset) + static_cast<size_t>(slot.length) <= size, "uniform slots stay inside the data");
    }
}

}  // namespace

bool fuzzUpdateStream(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    std::vector<int32_t> words(size / sizeof(int32_t));
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * sizeof(int32_t));

    DisplayList list;
    uint32_t random = 12345;
    list.setParticleRandom([&random] {
        random = random * 1103515245u + 12345u;
        return static_cast<int32_t>(random & 0x7FFFFFFF);
    });
    for (int32_t kind : kUpdateFuzzKinds) require(list.createNode(kind) != nullptr, "the scene's nodes are made");
    const BitmapDataRef first = list.createBitmapData();
    const BitmapDataRef second = list.createBitmapData();
    FilterRecord* filter = list.createFilter();
    filter->parseUniformNames("a b c ");
    list.createFilter();

    const UpdateStreamResult result = executeCommands(list, words);
    // A second run over the changed scene reaches states the first could not.
    executeCommands(list, words);

    for (int32_t id = 1; id <= kUpdateFuzzNodes; ++id)
        if (DisplayNode* node = list.findNode(id)) updateFuzzCheckNode(list, *node);
    for (int32_t id = 1; id <= 2; ++id)
        if (const FilterRecord* live = list.findFilter(id)) updateFuzzCheckFilter(*live);
    list.flushPendingReleases();
    return result == UpdateStreamResult::kCompleted;
}

}  // namespace larch::fuzz

#ifdef LARCH_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    larch::fuzz::fuzzUpdateStream(data, size);
    return 0;
}
#endif
