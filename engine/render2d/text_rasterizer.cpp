// Text draw commands and the shared text rasteriser.
#include "engine/render2d/text_rasterizer.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/font_cache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace larch {
namespace {

std::unique_ptr<TextDrawCommand> makeCommand(FontCache& cache, const FontSelection& selection, std::string_view text,
                                             uint32_t rgba, bool bold, bool italic, int baseline, int align,
                                             const VGTransform& matrix, float x, float y, float size, float lineWidth,
                                             bool stroke) {
    // A matrix that a script's transforms made NaN or infinite draws at the font's own size: the
    // scale becomes the rasteriser's sizes and stroke width. Past the largest font made, the
    // text is drawn at that size and scaled up.
    float s = vgClamp(std::max(matrix[0], matrix[3]), 1.0f, FLT_MAX);
    if (size * s > ::platform::kMaxFontSize && size > 0) s = ::platform::kMaxFontSize / size;
    auto command = std::make_unique<TextDrawCommand>();
    command->font = cache.getFont(FontDescriptor(size * s, lineWidth * s, selection.family, bold, italic));
    command->color = rgba >> 8;
    command->x = x;
    command->y = y;
    command->text = std::string(text.substr(0, std::min(text.size(), ::platform::kMaxTextBytes)));
    command->stroke = stroke;
    command->matrix = matrix;
    command->textAlign = align;
    command->textBaseline = baseline;
    command->scale = s;
    command->rasterizer = &cache.rasterizer();
    return command;
}

}  // namespace

std::unique_ptr<TextDrawCommand> TextDrawCommand::createFill(FontCache& cache, const FontSelection& selection,
                                                             std::string_view text, uint32_t rgba, bool bold,
                                                             bool italic, int baseline, int align,
                                                             const VGTransform& matrix, float x, float y, float size,
                                                             float /*lineWidth*/) {
    // A fill has no outline to make room for: its bitmap is the glyphs' own, whatever the line width.
    return makeCommand(cache, selection, text, rgba, bold, italic, baseline, align, matrix, x, y, size, 0.0f, false);
}

std::unique_ptr<TextDrawCommand> TextDrawCommand::createStroke(FontCache& cache, const FontSelection& selection,
                                                               std::string_view text, uint32_t rgba, bool bold,
                                                               bool italic, int baseline, int align,
                                                               const VGTransform& matrix, float x, float y, float size,
                                                               float lineWidth) {
    return makeCommand(cache, selection, text, rgba, bold, italic, baseline, align, matrix, x, y, size, lineWidth,
                       true);
}

void TextDrawCommand::draw(float targetWidth, float targetHeight) {
    if (!rasterizer || !font) return;
    rasterizer->prepare();
    rasterizer->rasterize(*this, targetWidth, targetHeight);
    rasterizer->drawQuad(*this);
    rasterizer->clearBitmap();
}

VGCoverageMask TextDrawCommand::coverage(float targetWidth, float targetHeight, float shiftX, float shiftY) {
    if (!rasterizer || !font) return {};
    const VGTransform drawn = matrix;
    matrix[4] += shiftX;
    matrix[5] += shiftY;
    rasterizer->rasterize(*this, targetWidth, targetHeight);
    VGCoverageMask mask = rasterizer->coverageOf(*this, targetWidth, targetHeight);
    rasterizer->clearBitmap();
    matrix = drawn;
    return mask;
}

TextRasterizer::~TextRasterizer() = default;

void TextRasterizer::prepare() {
    if (!texture_) {
        texture_ = GLOwnedName(GLNameKind::Texture, GLState::genTexture());
        GLState::bindSmoothTexture(texture_.get());
    }
    if (maxTextureSize_ == 0) {
        GLint size = 0;
        GLState::getIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        maxTextureSize_ = std::max(size, 1);
    }
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::bindTexture(GL_TEXTURE_2D, texture_.get());
}

namespace {

// The margin a bitmap keeps on every side for a stroke's outline, in bitmap pixels, as the font
// rasterises it.
float strokeMargin(const TextDrawCommand& command) {
    return std::clamp(command.font->strokeWidth, 0.0f, ::platform::kMaxFontSize) / 2;
}

// Where the whole bitmap's top left lies in the command's own space (before its matrix), placed by
// alignment and baseline; a bitmap pixel is 1 / scale there. The glyphs are placed as a browser
// places them, whatever the line width: the stroke margin lies outside the aligned box.
struct TextOrigin {
    float x;
    float y;
};
TextOrigin textOrigin(const TextDrawCommand& command, float wholeWidth, float wholeHeight, float baseline) {
    const float margin = strokeMargin(command);
    const float w = (wholeWidth - 2 * margin) / command.scale;
    float x = command.x;
    if (command.textAlign == kTextAlignRight) x -= w;
    else if (command.textAlign == kTextAlignCenter) x -= w / 2;
    if (command.textBaseline == kBaselineLineMiddle) {
        const float h = (wholeHeight - 2 * margin) / command.scale;
        return {x - margin / command.scale, command.y - h / 2 - margin / command.scale};
    }
    // Where the alphabetic baseline lies below y, in bitmap pixels, as a browser sets each
    // baseline: 'top', 'middle' and 'bottom' by the em box, 'hanging' at four fifths of the
    // ascent, 'ideographic' at the descent.
    const Font& font = *command.font;
    float below = 0;
    switch (command.textBaseline) {
    case kBaselineTop: below = font.emAscent; break;
    case kBaselineHanging: below = 0.8f * std::round(font.ascent); break;
    case kBaselineMiddle: below = font.emAscent - font.size / 2; break;
    case kBaselineBottom: below = font.emAscent - font.size; break;
    case kBaselineIdeographic: below = -std::round(font.descent); break;
    default: break;
    }
    // The baseline lies `baseline` bitmap pixels below the bitmap's top, the margin included; it
    // is kept on a whole pixel from y, as a browser keeps it, so the glyphs' edges stay sharp.
    return {x - margin / command.scale, command.y + (std::round(below) - baseline) / command.scale};
}

}  // namespace

void TextRasterizer::rasterize(const TextDrawCommand& command, float targetWidth, float targetHeight) {
    const Font& font = *command.font;
    // The target's corners taken back through the matrix into bitmap pixels: their bounds, a
    // pixel wider for the edges' smoothing, are the window drawn.
    const int maxSide = maxTextureSize_ > 0 ? maxTextureSize_ : ::platform::kMaxTextBitmapSide;
    const auto pick = [&](int wholeWidth, int wholeHeight, float baseline) {
        const VGTransform& m = command.matrix;
        const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
        if (!std::isfinite(det) || std::fabs(det) < 1e-12) return ::platform::TextWindow{};
        const TextOrigin origin = textOrigin(command, static_cast<float>(wholeWidth), static_cast<float>(wholeHeight), baseline);
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, std::pair{static_cast<double>(targetWidth), 0.0},
                                     std::pair{0.0, static_cast<double>(targetHeight)},
                                     std::pair{static_cast<double>(targetWidth), static_cast<double>(targetHeight)}}) {
            const double dx = cx - m[4], dy = cy - m[5];
            const double tx = (m[3] * dx - m[2] * dy) / det, ty = (m[0] * dy - m[1] * dx) / det;
            const double px = (tx - origin.x) * command.scale, py = (ty - origin.y) * command.scale;
            minX = std::min(minX, px);
            minY = std::min(minY, py);
            maxX = std::max(maxX, px);
            maxY = std::max(maxY, py);
        }
        const auto clampSide = [](double v, int whole) {
            return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(whole)));
        };
        const int x0 = clampSide(std::floor(minX) - 1, wholeWidth), y0 = clampSide(std::floor(minY) - 1, wholeHeight);
        const int x1 = clampSide(std::ceil(maxX) + 1, wholeWidth), y1 = clampSide(std::ceil(maxY) + 1, wholeHeight);
        return ::platform::TextWindow{x0, y0, std::min(x1 - x0, maxSide), std::min(y1 - y0, maxSide)};
    };
    valid_ = font.textFont->rasterize(command.text, command.color, command.stroke, font.strokeWidth, bitmap_,
                                      &baselineOffset_, pick);
    if (valid_) baselineOffset_ += strokeMargin(command);
}

void TextRasterizer::drawQuad(const TextDrawCommand& command) {
    if (bitmap_.width < 1 || bitmap_.height < 1) return;
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bitmap_.width, bitmap_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        valid_ ? bitmap_.pixels.data() : nullptr);
    // The window's place in the whole bitmap, placed by alignment and baseline.
    const TextOrigin origin = textOrigin(command, static_cast<float>(bitmap_.wholeWidth),
                                         static_cast<float>(bitmap_.wholeHeight), baselineOffset_);
    const float w = static_cast<float>(bitmap_.width) / command.scale;
    const float h = static_cast<float>(bitmap_.height) / command.scale;
    const float x = origin.x + static_cast<float>(bitmap_.x) / command.scale;
    const float y = origin.y + static_cast<float>(bitmap_.y) / command.scale;
    const VGTransform& m = command.matrix;
    const float corners[4][4] = {{x, y + h, 0, 1}, {x, y, 0, 0}, {x + w, y + h, 1, 1}, {x + w, y, 1, 0}};
    for (size_t i = 0; i < 4; i++) {
        const float cx = corners[i][0], cy = corners[i][1];
        quad_[i * 4] = m[0] * cx + m[2] * cy + m[4];
        quad_[i * 4 + 1] = m[1] * cx + m[3] * cy + m[5];
        quad_[i * 4 + 2] = corners[i][2];
        quad_[i * 4 + 3] = corners[i][3];
    }
    static constexpr uint16_t kIndices[6] = {2, 1, 0, 1, 2, 3};
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad_.data());
    GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad_.data() + 2);
    GLState::bindTexture(GL_TEXTURE_2D, texture_.get());
    // Under a mirroring matrix the quad faces away; it is drawn all the same, as an image's is.
    GLState::disable(GL_CULL_FACE);
    GLState::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
    GLState::enable(GL_CULL_FACE);
}

VGCoverageMask TextRasterizer::coverageOf(const TextDrawCommand& command, float targetWidth, float targetHeight) {
    if (!valid_ || bitmap_.width < 1 || bitmap_.height < 1) return {};
    const TextOrigin origin = textOrigin(command, static_cast<float>(bitmap_.wholeWidth),
                                         static_cast<float>(bitmap_.wholeHeight), baselineOffset_);
    const double x = origin.x + static_cast<double>(bitmap_.x) / command.scale;
    const double y = origin.y + static_cast<double>(bitmap_.y) / command.scale;
    const double w = static_cast<double>(bitmap_.width) / command.scale;
    const double h = static_cast<double>(bitmap_.height) / command.scale;
    const VGTransform& m = command.matrix;
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return {};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const auto& [cx, cy] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}}) {
        const double dx = m[0] * cx + m[2] * cy + m[4], dy = m[1] * cx + m[3] * cy + m[5];
        minX = std::min(minX, dx);
        minY = std::min(minY, dy);
        maxX = std::max(maxX, dx);
        maxY = std::max(maxY, dy);
    }
    const auto side = [](double v, float limit) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(std::max(limit, 0.0f))));
    };
    VGCoverageMask mask;
    mask.x = side(std::floor(minX), targetWidth);
    mask.y = side(std::floor(minY), targetHeight);
    mask.width = side(std::ceil(maxX), targetWidth) - mask.x;
    mask.height = side(std::ceil(maxY), targetHeight) - mask.y;
    if (mask.width <= 0 || mask.height <= 0 ||
        static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height) > VGCoverage::kMaxPixels)
        return {};
    mask.alpha.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
    // Each pixel's centre taken back into the bitmap and read between its four nearest texels,
    // transparent past the bitmap's edges, as the quad's smooth texture is read.
    const auto texel = [&](long tx, long ty) -> double {
        if (tx < 0 || ty < 0 || tx >= bitmap_.width || ty >= bitmap_.height) return 0;
        const size_t at = static_cast<size_t>(ty) * static_cast<size_t>(bitmap_.width) + static_cast<size_t>(tx);
        return bitmap_.pixels[at * 4 + 3];
    };
    for (int row = 0; row < mask.height; row++) {
        for (int column = 0; column < mask.width; column++) {
            const double dx = mask.x + column + 0.5 - m[4], dy = mask.y + row + 0.5 - m[5];
            const double tx = (m[3] * dx - m[2] * dy) / det, ty = (m[0] * dy - m[1] * dx) / det;
            const double u = (tx - x) * command.scale - 0.5, v = (ty - y) * command.scale - 0.5;
            if (u < -1 || v < -1 || u > bitmap_.width || v > bitmap_.height) continue;
            const double fu = std::floor(u), fv = std::floor(v);
            const auto iu = static_cast<long>(fu), iv = static_cast<long>(fv);
            const double a = u - fu, b = v - fv;
            const double value = (texel(iu, iv) * (1 - a) + texel(iu + 1, iv) * a) * (1 - b) +
                                 (texel(iu, iv + 1) * (1 - a) + texel(iu + 1, iv + 1) * a) * b;
            mask.alpha[static_cast<size_t>(row) * static_cast<size_t>(mask.width) + static_cast<size_t>(column)] =
                static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return mask;
}

void TextRasterizer::clearBitmap() {
    valid_ = false;
    bitmap_.width = bitmap_.height = 0;
}

void TextRasterizer::release() {
    texture_.reset();
    bitmap_ = ::platform::TextBitmap{};
    valid_ = false;
}

}  // namespace larch
