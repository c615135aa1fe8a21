// Vector drawing of a graphics node: fill, gradient and stroke records, each with its own path
// commands, and the extent of everything drawn with the stroke padding. The renderer replays the
// records into a texture when the redraw flag is set.
#pragma once

#include "engine/render2d/displaylist/display_node.h"

#include <memory>
#include <span>
#include <vector>

namespace larch {

enum GraphicsPathKind : int32_t { kPathSolidFill = 1, kPathGradientFill = 2, kPathStroke = 3 };
enum PathCode : int32_t { kPathMoveTo = 1, kPathLineTo = 2, kPathQuadTo = 3, kPathCubicTo = 4 };

// 0xRRGGBB with a float alpha into 0xRRGGBBAA; a colour with bits above the low 24 gets red 255.
uint32_t packGraphicsColor(int32_t color, float alpha);

struct GraphicsPath {
    explicit GraphicsPath(int32_t pathKind) : kind(pathKind) {}

    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // The arc as at most four cubic segments; anticlockwise when direction is 1.
    void appendArc(float cx, float cy, float rx, float ry, float start, float end, int32_t direction);

    int32_t kind;
    float penX = 0;
    float penY = 0;
    std::vector<float> commands;
    uint32_t color = 0;
    int32_t thickness = 0;
    int32_t gradientKind = 0;
    // Gradient matrix (6 floats as words), then stops of position and 0xRRGGBBAA colour.
    std::vector<int32_t> gradientData;
};

class GraphicsNode : public DisplayNode {
public:
    GraphicsNode(DisplayList& list, int32_t ownerNodeId);

    void measureContentBounds(Rect& rect) override { rect = bounds; }

    void beginFill(int32_t color, float alpha);
    // data holds 2n + 6 words.
    void beginGradientFill(int32_t kind, std::span<const int32_t> data);
    void endFill() { currentFill = nullptr; }
    void lineStyle(int32_t thickness, int32_t color, float alpha);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float cx, float cy, float x, float y);
    void cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void drawRect(float x, float y, float w, float h);
    void drawCircle(float x, float y, float r);
    void drawEllipse(float x, float y, float w, float h);
    void drawRoundRect(float x, float y, float w, float h, float ew, float eh);
    void drawArc(float x, float y, float r, float start, float end, bool anticlockwise);
    // Deletes every record and ends the current fill and stroke; extent and pen stay.
    void clear();
    void invalidate();
    // The cached texture is stale (update command 148).
    void requestRedraw();

    const std::vector<std::unique_ptr<GraphicsPath>>& paths() const { return paths_; }

    int32_t ownerId;
    Rect bounds;
    bool drawn = true;
    std::shared_ptr<RendererResource> texture;
    int32_t redraw = 0;
    GraphicsPath* currentFill = nullptr;
    GraphicsPath* currentStroke = nullptr;
    float lastX = 0;
    float lastY = 0;
    float minX = 4096, minY = 4096, maxX = -4096, maxY = -4096;
    int32_t padLow = 0;
    int32_t padHigh = 0;
    bool penInBounds = true;

private:
    template <class F>
    void forBoth(F&& apply) {
        if (currentFill) apply(*currentFill);
        if (currentStroke) apply(*currentStroke);
    }
    void placeFill(std::unique_ptr<GraphicsPath> fill);
    void extendBoundsX(float v);
    void extendBoundsY(float v);
    void extend(float x, float y);
    void setLastPoint(float x, float y);
    void arcBounds(float x, float y, float r, float a0, float a1);
    void addRectPath(GraphicsPath& path, float x, float y, float w, float h);

    std::vector<std::unique_ptr<GraphicsPath>> paths_;
};

}  // namespace larch
