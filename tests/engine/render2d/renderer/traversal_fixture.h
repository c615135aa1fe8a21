// Scenes for the traversal tests: nodes made through the display list, bitmap data with GL
// textures, and readers of what the traversal recorded (quad corners and colours, commands).
#pragma once

#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "tests/engine/render2d/renderer/renderer_fixture.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace larch::nrtest {

class TraversalTest : public RendererTest {
protected:
    ContainerNode& container(ContainerNode* parent = nullptr) {
        auto& node = *static_cast<ContainerNode*>(list.createNode(0));
        if (parent) parent->addChildAt(&node, static_cast<int32_t>(parent->children().size()));
        return node;
    }
    // A bitmap of the whole texture (size × size pixels of one colour) at its natural size.
    BitmapNode& bitmap(ContainerNode& parent, int32_t dataId, float width, float height) {
        auto& node = *static_cast<BitmapNode*>(list.createNode(1));
        node.bitmapData = list.findBitmapData(dataId);
        node.region = TextureRegion{0, 0, width, height, 0, 0, width, height, width, height, 0};
        parent.addChildAt(&node, static_cast<int32_t>(parent.children().size()));
        return node;
    }
    int32_t solid(int width, int height, std::array<uint8_t, 4> rgba) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        return bitmapOf(width, height, pixels);
    }
    void render(DisplayNode& root) { renderer->renderNode(root, Matrix2D{}); }

    int quadCount() const { return (renderer->vertexWrite - 1) / 20; }
    float vertex(int quad, int corner, int field) const {
        return renderer->vertexData[static_cast<size_t>(1 + quad * 20 + corner * 5 + field)];
    }
    std::array<uint8_t, 4> colour(int quad) const { return std::bit_cast<std::array<uint8_t, 4>>(vertex(quad, 0, 4)); }
    // The commands after the frame's opening ones, each as its words.
    std::vector<std::vector<int32_t>> commandList() const {
        std::vector<std::vector<int32_t>> out;
        const auto words = renderer->commands.words();
        size_t at = 1;
        while (at < words.size()) {
            const int32_t length = renderCommandWords(words[at]);
            if (length == 0) break;
            const int32_t id = words[at];
            if (id != static_cast<int32_t>(RenderCmd::kIndexMode) && id != static_cast<int32_t>(RenderCmd::kUploadVertices) &&
                id != static_cast<int32_t>(RenderCmd::kUploadIndices)) {
                out.emplace_back(words.begin() + static_cast<ptrdiff_t>(at), words.begin() + static_cast<ptrdiff_t>(at) + length);
            }
            at += static_cast<size_t>(length);
        }
        return out;
    }
    int countOf(RenderCmd id) const {
        int count = 0;
        for (const auto& command : commandList()) count += command[0] == static_cast<int32_t>(id);
        return count;
    }
};

}  // namespace larch::nrtest
