// Text draw commands and the shared text rasteriser.
#include "engine/render2d/text_rasterizer.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/font_cache.h"

#include <algorithm>
#include <cfloat>

namespace larch {
namespace {

std::unique_ptr<TextDrawCommand> makeCommand(FontCache& cache, const FontSelection& selection, std::string_view text,
                                             uint32_t rgba, bool bold, bool italic, int baseline, int align,
                                             const VGTransform& matrix, float x, float y, float size, float lineWidth,
                                             bool stroke) {
    // A matrix that a script's transforms made NaN or infinite draws at the font's own size: the
    // scale becomes the rasteriser's sizes and stroke width.
    const float s = vgClamp(std::max(matrix[0], matrix[3]), 1.0f, FLT_MAX);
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
                                                             float lineWidth) {
    return makeCommand(cache, selection, text, rgba, bold, italic, baseline, align, matrix, x, y, size, lineWidth,
                       false);
}

std::unique_ptr<TextDrawCommand> TextDrawCommand::createStroke(FontCache& cache, const FontSelection& selection,
                                                               std::string_view text, uint32_t rgba, bool bold,
                                                               bool italic, int baseline, int align,
                                                               const VGTransform& matrix, float x, float y, float size,
                                                               float lineWidth) {
    return makeCommand(cache, selection, text, rgba, bold, italic, baseline, align, matrix, x, y, size, lineWidth,
                       true);
}

void TextDrawCommand::draw() {
    if (!rasterizer || !font) return;
    rasterizer->prepare();
    rasterizer->rasterize(*font, text, color, stroke);
    rasterizer->drawQuad(*this);
    rasterizer->clearBitmap();
}

TextRasterizer::~TextRasterizer() = default;

void TextRasterizer::prepare() {
    if (!texture_) {
        texture_ = GLOwnedName(GLNameKind::Texture, GLState::genTexture());
        GLState::bindSmoothTexture(texture_.get());
    }
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::bindTexture(GL_TEXTURE_2D, texture_.get());
}

void TextRasterizer::rasterize(const Font& font, std::string_view text, uint32_t rgb, bool stroke) {
    valid_ = font.textFont->rasterize(text, rgb, stroke, font.strokeWidth, bitmap_, &baselineOffset_);
    if (valid_) baselineOffset_ += font.strokeWidth / 2;
}

void TextRasterizer::drawQuad(const TextDrawCommand& command) {
    if (bitmap_.width < 1 || bitmap_.height < 1) return;
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bitmap_.width, bitmap_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        valid_ ? bitmap_.pixels.data() : nullptr);
    const float w = static_cast<float>(bitmap_.width) / command.scale;
    const float h = static_cast<float>(bitmap_.height) / command.scale;
    float x = command.x;
    float y = command.y;
    if (command.textAlign == kTextAlignRight) x -= w;
    else if (command.textAlign == kTextAlignCenter) x -= w / 2;
    switch (command.textBaseline) {
    // The baseline lies baselineOffset bitmap pixels below the top, that is / scale canvas units.
    case kBaselineAlphabetic: y -= baselineOffset_ / command.scale; break;
    // The ideographic baseline is the bottom of the em box, as a browser places it.
    case kBaselineIdeographic:
    case kBaselineBottom: y -= h; break;
    case kBaselineMiddle: y -= h / 2; break;
    default: break;
    }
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
