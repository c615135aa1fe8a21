// 10,000 moving sprites as display-list bitmap nodes, moved by an update stream and drawn by the
// traversal and the render command executor, against a floor that computes the same quads in
// C++ and draws them straight with GL (same shaders, same buffers layout). Prints the per-frame
// ratio of the two, run side by side, and the traversal alone in quads per second.
#include "nr_sprite_floor.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/update_stream.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "engine/render2d/renderer/renderer_shaders.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace larch::nrbench;

// The engine path: nodes under a root, an update stream per frame, traversal and executor.
struct EnginePath {
    larch::DisplayList list;
    larch::OpenGLRenderer renderer;
    larch::ContainerNode* root = nullptr;
    std::vector<int32_t> nodeIds;
    std::vector<int32_t> stream;
    std::vector<larch::BitmapDataRef> keep;

    bool open(World& world) {
        renderer.setDisplayList(&list);
        if (!renderer.init()) return false;
        renderer.resize(kWidth, kHeight);
        root = static_cast<larch::ContainerNode*>(list.createNode(13));
        larch::BitmapDataRef data = list.createBitmapData();
        data->record->sourceKind = static_cast<int32_t>(larch::BitmapSourceKind::kImage);
        data->record->texture = world.texture;
        keep.push_back(data);
        for (int i = 0; i < kSprites; ++i) {
            auto* node = static_cast<larch::BitmapNode*>(list.createNode(1));
            node->bitmapData = data;
            node->region = larch::TextureRegion{0, 0, kSide, kSide, 0, 0, kSide, kSide, kSide, kSide, 0};
            root->addChildAt(node, i);
            nodeIds.push_back(node->id);
        }
        return true;
    }

    void move(int frame) {
        stream.assign(2, 0);
        for (int i = 0; i < kSprites; ++i) {
            const int32_t id = nodeIds[static_cast<size_t>(i)];
            stream.insert(stream.end(), {static_cast<int32_t>(larch::UpdateCmd::kSetX), id, std::bit_cast<int32_t>(spriteX(i, frame)),
                                         static_cast<int32_t>(larch::UpdateCmd::kSetY), id, std::bit_cast<int32_t>(spriteY(i, frame))});
        }
        stream[1] = static_cast<int32_t>(stream.size());
        larch::executeCommands(list, stream);
    }

    void frame(int number) {
        move(number);
        renderer.beginFrame();
        renderer.clear();
        renderer.renderNode(*root, larch::Matrix2D{});
        renderer.endFrame();
        glFinish();
    }

    // Only the walk: recorded and dropped.
    void traverse() {
        renderer.beginFrame();
        renderer.renderNode(*root, larch::Matrix2D{});
    }
};

}  // namespace

int main() {
    World world;
    EnginePath engine;
    FloorPath floor;
    if (!world.open() || !engine.open(world) || !floor.open()) {
        std::fprintf(stderr, "GL set-up failed\n");
        return 1;
    }
    larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
    std::vector<double> engineTimes;
    std::vector<double> floorTimes;
    std::vector<double> walkTimes;
    int frame = 0;
    for (int round = 0; round < kRounds; ++round) {
        engineTimes.push_back(secondsPerFrame([&](int) { engine.frame(frame++); }));
        floorTimes.push_back(secondsPerFrame([&](int) { floor.frame(world, frame++); }));
        larch::GLState::makeCurrent(world.state.get(), true);
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
        walkTimes.push_back(secondsPerFrame([&](int) { engine.traverse(); }));
    }
    const double engineFrame = median(engineTimes);
    const double floorFrame = median(floorTimes);
    const double walk = median(walkTimes);
    std::printf("sprites %d: engine %.3f ms/frame (update stream + traversal + executor), floor %.3f ms/frame\n", kSprites,
                engineFrame * 1e3, floorFrame * 1e3);
    std::printf("ratio engine/floor: %.2fx (target <= 1.2x)\n", engineFrame / floorFrame);
    std::printf("traversal alone: %.3f ms/frame, %.1f million quads per second\n", walk * 1e3, kSprites / walk / 1e6);
    return 0;
}
