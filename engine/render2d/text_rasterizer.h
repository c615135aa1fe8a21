// Text draw commands and the shared rasteriser that draws each command's whole string into one
// RGBA bitmap, uploads it into one texture and draws it as a quad under the canvas matrix.
#pragma once

#include "engine/gl/gl_names.h"
#include "engine/render2d/vg_coverage.h"
#include "engine/render2d/vg_types.h"
#include "platform/text/text.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class Font;
class FontCache;
class FontSelection;
class TextRasterizer;

enum TextAlign : int { kTextAlignLeft = 0, kTextAlignCenter = 1, kTextAlignRight = 2 };
enum TextBaseline : int {
    kBaselineAlphabetic = 0,
    kBaselineTop = 1,
    kBaselineHanging = 2,
    kBaselineMiddle = 3,
    kBaselineIdeographic = 4,
    kBaselineBottom = 5,
    // Not a page's: the middle of the font's ascent and descent, by which the display list's
    // layout places its runs.
    kBaselineLineMiddle = 6,
};

class TextDrawCommand {
public:
    // The font is made at size × s and, for a stroke, lineWidth × s, with s = max(matrix a, matrix d, 1);
    // a fill ignores the line width.
    static std::unique_ptr<TextDrawCommand> createFill(FontCache& cache, const FontSelection& selection,
                                                       std::string_view text, uint32_t rgba, bool bold, bool italic,
                                                       int baseline, int align, const VGTransform& matrix, float x,
                                                       float y, float size, float lineWidth);
    static std::unique_ptr<TextDrawCommand> createStroke(FontCache& cache, const FontSelection& selection,
                                                         std::string_view text, uint32_t rgba, bool bold, bool italic,
                                                         int baseline, int align, const VGTransform& matrix, float x,
                                                         float y, float size, float lineWidth);

    // Needs the vector backend's program in use, attribute 0 the position and 1 the texture
    // coordinate, no array or element buffer bound and texture unit 0 active. Only the part on the
    // target (width × height) is drawn.
    void draw(float targetWidth, float targetHeight);
    // The text's coverage on a target of the given size, in its pixels (for a paint that is no
    // single colour, and for shadows), measured on the CPU; empty where nothing falls on it.
    // The text may be moved by (shiftX, shiftY) pixels first.
    VGCoverageMask coverage(float targetWidth, float targetHeight, float shiftX = 0, float shiftY = 0);

    std::shared_ptr<Font> font;
    uint32_t color = 0;  // 0xRRGGBB
    float x = 0;
    float y = 0;
    std::string text;
    bool stroke = false;
    VGTransform matrix = kVGIdentity;
    int textAlign = kTextAlignLeft;
    int textBaseline = kBaselineAlphabetic;
    float scale = 1;
    TextRasterizer* rasterizer = nullptr;
};

class TextRasterizer {
public:
    TextRasterizer() = default;
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Makes the texture on first use, sets unpack alignment 1 and binds the texture.
    void prepare();
    // The bitmap becomes the part of the command's text that falls on a target of the given size
    // (0 × 0 when none does).
    void rasterize(const TextDrawCommand& command, float targetWidth, float targetHeight);
    // Uploads the bitmap and draws it placed by the command's alignment and baseline.
    void drawQuad(const TextDrawCommand& command);
    // The rasterised bitmap's alpha taken through the command's matrix onto the target's pixels,
    // sampled between texels as the quad's texture is; at most VGCoverage::kMaxPixels.
    VGCoverageMask coverageOf(const TextDrawCommand& command, float targetWidth, float targetHeight);
    // Marks the bitmap empty.
    void clearBitmap();
    // Deletes the texture and frees the bitmap.
    void release();

    const ::platform::TextBitmap& bitmap() const { return bitmap_; }
    // Distance from the bitmap's top to the baseline of the last rasterised text.
    float baselineOffset() const { return baselineOffset_; }
    // The corners of the last quad drawn, (x, y, u, v) each.
    const std::array<float, 16>& lastQuad() const { return quad_; }

private:
    ::platform::TextBitmap bitmap_;
    bool valid_ = false;
    float baselineOffset_ = 0;
    // The largest texture side GL takes (0 until asked).
    int maxTextureSize_ = 0;
    // Made by the first canvas that draws text, deleted in its GL context.
    GLOwnedName texture_;
    std::array<float, 16> quad_{};
};

}  // namespace larch
