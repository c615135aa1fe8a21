// The renderer's set-up, targets, programs and draws; the stream executor is in its own file.
#include "engine/render2d/renderer/opengl_renderer.h"

#include "engine/core/logger.h"
#include "engine/gl/drawing_buffer.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/image_system.h"
#include "engine/gl/pixel_read.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/geometry.h"
#include "engine/render2d/renderer/renderer_shaders.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace larch {
namespace {

// Two floats of position, two of texture coordinates and four colour bytes: 8 + 8 + 4. The offsets
// in bindProgram depend on this layout.
constexpr GLsizei kVertexStride = 20;
// 16384, the largest side that checkedViewport lets through.
constexpr int32_t kMaxViewport = 1 << 14;

// "name[0]" of an array uniform is looked up in a filter's table as "name".
std::string_view baseName(std::string_view name) {
    constexpr std::string_view kArraySuffix = "[0]";
    // "weights[0]" becomes "weights", while a bare "[0]" stays as it is, so the result is not
    // empty. The view points into the caller's characters.
    if (name.size() > kArraySuffix.size() && name.ends_with(kArraySuffix)) name.remove_suffix(kArraySuffix.size());
    return name;
}

}  // namespace

OpenGLRenderer::OpenGLRenderer() = default;

OpenGLRenderer::~OpenGLRenderer() {
    // The list's callbacks capture this renderer, so they are taken away before it goes.
    setDisplayList(nullptr);
    // The targets and programs go by themselves, in the context they were made in, like these.
    home_.deleteName(GLNameKind::Buffer, vertexBuffer_);
    home_.deleteName(GLNameKind::Buffer, indexBuffer_);
}

// The list is not owned. It must stay alive until another list or null is set here, because the
// old one is still called to drop its callbacks.
void OpenGLRenderer::setDisplayList(DisplayList* list) {
    if (displayList_) {
        displayList_->setRenderTargetReleaser(nullptr);
        displayList_->setTextLayout(nullptr);
    }
    displayList_ = list;
    if (!displayList_) return;
    displayList_->setRenderTargetReleaser([this](int32_t id) { releaseRenderTarget(id); });
    displayList_->setTextLayout([this](TextFieldNode& field) { layOutTextField(field); });
}

// Makes the GL objects once; further calls return true at once. Without a current context it fails
// and changes nothing, so it can be tried again.
bool OpenGLRenderer::init() {
    if (initialized()) return true;
    if (!GLState::current) {
        LARCH_LOGE("%s", "OpenGLRenderer::init: gl context is null");
        return false;
    }
    GLStateScope scope(*GLState::current, {GLStateScope::ArrayBuffer, GLStateScope::ElementArrayBuffer});
    GLint maxSize = 0;
    GLState::getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A query that yields nothing leaves maxSize at 0, and the limit held before stays in force.
    if (maxSize > 0) maxTextureSize_ = maxSize;
    // Remembers the context the buffers are made in, through which the destructor deletes them.
    home_ = GLNameHome::current();
    vertexBuffer_ = GLState::genBuffer();
    indexBuffer_ = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Fills whichever index buffer is bound, so it has to follow the binding above.
    loadQuadIndices();
    // Applies the last size given before there was a context. This comes after the buffers are
    // made: if the renderer did not yet count as initialized, resize would just store the size
    // again.
    if (pendingResize_) {
        pendingResize_ = false;
        resize(pendingWidth_, pendingHeight_);
    }
    return true;
}

// Tries init again at each frame until it succeeds, so a context that appears late is picked up.
void OpenGLRenderer::beginFrame() {
    if (!initialized()) init();
    RecordingRenderer::beginFrame();
}

// The draws recorded since beginFrame are run here. False means that the stream did not run to its
// end.
bool OpenGLRenderer::endFrame() {
    finishFrame();
    const bool ranToEnd = execute(commands.finish());
    refusals_.frameEnded();
    return ranToEnd;
}

// Writes two triangles for each quad, sharing the diagonal between corners 0 and 2. Quad 2 has
// base 8 and gets 8, 9, 10 and 8, 10, 11.
void OpenGLRenderer::loadQuadIndices() {
    std::vector<uint16_t> pattern(static_cast<size_t>(kPatternIndices));
    for (int32_t quad = 0; quad < kPatternQuads; ++quad) {
        // Indices have 16 bits, so the pattern can hold at most 16384 quads, the last of which
        // ends at index 65535.
        const auto base = static_cast<uint16_t>(quad * 4);
        uint16_t* at = pattern.data() + static_cast<ptrdiff_t>(quad) * 6;
        at[0] = base;
        at[1] = static_cast<uint16_t>(base + 1);
        at[2] = static_cast<uint16_t>(base + 2);
        at[3] = base;
        at[4] = static_cast<uint16_t>(base + 2);
        at[5] = static_cast<uint16_t>(base + 3);
    }
    GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern.size() * sizeof(uint16_t)),
                        pattern.data(), GL_STATIC_DRAW);
    quadIndicesLoaded_ = true;
}

// Sets w and h only when both sides fit, so a caller does not see half a result.
bool OpenGLRenderer::checkedViewport(float width, float height, GLsizei& w, GLsizei& h) const {
    int32_t iw = 0;
    int32_t ih = 0;
    if (!floatToIntChecked(width, 0, kMaxViewport, iw) || !floatToIntChecked(height, 0, kMaxViewport, ih)) return false;
    w = iw;
    h = ih;
    return true;
}

// Sets the size of the screen and makes it the current target. Before init the size is only
// stored, and a later call overwrites it.
void OpenGLRenderer::resize(float width, float height) {
    if (!initialized()) {
        pendingWidth_ = width;
        pendingHeight_ = height;
        pendingResize_ = true;
        LARCH_LOGE("%s", "OpenGLRenderer::resize: gl context is null");
        return;
    }
    currentTargetId_ = 0;
    rootWidth_ = width;
    rootHeight_ = height;
    setViewport(width, height);
    LARCH_LOGI("resize: %f, %f", static_cast<double>(width), static_cast<double>(height));
}

void OpenGLRenderer::setViewport(float width, float height) {
    if (!initialized()) {
        LARCH_LOGE("%s", "OpenGLRenderer::setViewport: gl context is null");
        return;
    }
    GLsizei w = 0;
    GLsizei h = 0;
    // A refused size leaves the previous viewport in place, both here and in GL.
    if (!checkedViewport(width, height, w, h)) {
        LARCH_LOGE("OpenGLRenderer::setViewport: size %f x %f out of range", static_cast<double>(width),
                   static_cast<double>(height));
        return;
    }
    // These also feed the projection in setUniforms, so viewport and projection change together.
    viewWidth_ = width;
    viewHeight_ = height;
    // Outside a stream the viewport is sent when the next one starts.
    if (executing_) GLState::viewport(0, 0, w, h);
}

// Directs drawing to a target, or to the screen at its root size when the id is below 1 or
// unknown.
void OpenGLRenderer::setActiveBuffer(int32_t id, int32_t width, int32_t height) {
    if (!initialized()) {
        LARCH_LOGE("%s", "OpenGLRenderer::activeBuffer: gl context is null");
        return;
    }
    RenderBufferRecord* target = id >= 1 ? targets_.find(id) : nullptr;
    if (target) {
        GLStateScope scope(*GLState::current, {GLStateScope::Framebuffer, GLStateScope::Texture0});
        target->resize(width, height, maxTextureSize_);
    }
    activeTargetId_ = target ? id : 0;
    currentTargetId_ = activeTargetId_;
    if (target) {
        // Takes the size the target has after the resize, which is given a limit and may differ
        // from the one asked for.
        setViewport(static_cast<float>(target->width), static_cast<float>(target->height));
    } else {
        setViewport(rootWidth_, rootHeight_);
    }
}

// The ids are cleared before the release, so that no later draw goes to a target that is gone. The
// free list may keep the id; acquireTarget skips it.
void OpenGLRenderer::releaseRenderTarget(int32_t id) {
    if (id == currentTargetId_) currentTargetId_ = 0;
    if (id == activeTargetId_) activeTargetId_ = 0;
    targets_.release(id);
}

// Reads RGBA bytes from the current target, or from the bound framebuffer when there is none. An
// empty size or a span that is too short reads nothing.
void OpenGLRenderer::getPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::span<uint8_t> out) {
    if (!initialized()) {
        LARCH_LOGE("%s", "OpenGLRenderer::getPixels: gl context is null");
        return;
    }
    if (width <= 0 || height <= 0) return;
    // Counted in 64 bits: 40000 x 40000 pixels need 6400000000 bytes, beyond 32 bits, and even the
    // two largest int32_t sides still fit.
    const uint64_t needed = uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (static_cast<uint64_t>(out.size()) < needed) {
        LARCH_LOGE("OpenGLRenderer::getPixels: %zu bytes for %d x %d", out.size(), width, height);
        return;
    }
    GLStateScope scope(*GLState::current, {GLStateScope::Framebuffer});
    // The screen's size is not the renderer's to know: no framebuffer reaches past GL's limits.
    const DrawingBufferLimits limits = DrawingBufferLimits::query();
    PixelRect bounds{0, 0, limits.maxViewportWidth, limits.maxViewportHeight};
    if (const RenderBufferRecord* target = currentTarget()) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        bounds = {0, 0, target->width, target->height};
    }
    // Rows of 4-byte pixels are padded only by an alignment above 4.
    const int alignment = GLState::current->packAlignment;
    // With an alignment of 8, a row of 3 pixels would be padded from 12 to 16 bytes, which the
    // size check above does not count.
    if (alignment > 4) GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
    readPixelsClipped({x, y, width, height}, bounds, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, out);
    if (alignment > 4) GLState::pixelStorei(GL_PACK_ALIGNMENT, alignment);
}

// Returns the GL name for a bitmap, making the texture on first use and keeping it in the record.
// 0 means there is nothing to draw, and the draw methods skip it.
GLuint OpenGLRenderer::getTexture(int32_t bitmapDataId) {
    if (!displayList_ || bitmapDataId == -1) return 0;
    const BitmapDataRef handle = displayList_->findBitmapData(bitmapDataId);
    if (!handle || !handle->record) return 0;
    BitmapDataRecord& record = *handle->record;
    // Answers calls after the first one, so the sources below are visited only while the record
    // has no usable texture.
    if (const GLuint name = rendererTextureName(record.texture)) return name;
    if (record.sourceKind == static_cast<int32_t>(BitmapSourceKind::kImage) && images_ && record.sourceId >= 1) {
        if (const Image* image = images_->findImage(static_cast<uint32_t>(record.sourceId))) {
            if (auto texture = uploadImage(*image)) {
                record.texture = texture;
                return texture->name();
            }
        }
    }
    if (record.sourceKind == static_cast<int32_t>(BitmapSourceKind::kRenderBuffer)) {
        const RenderBufferRecord* target = targets_.find(record.sourceId);
        if (target && target->texture) {
            // Shares the target's texture name instead of copying pixels, so the bitmap shows what
            // is drawn into the target later.
            record.texture = std::make_shared<RendererTexture>(target->texture);
            return target->texture->name();
        }
    }
    if (record.sourceKind == static_cast<int32_t>(BitmapSourceKind::kCustomImage)) {
        auto texture = uploadCustomImage(record.sourceId);
        if (!texture) return 0;
        // uploadCustomImage drops the compressed bytes, so this texture is all that remains and
        // must be kept.
        record.texture = texture;
        return texture->name();
    }
    LARCH_LOGW("%s getTexture id=%d type =%ld error ", "getTexture", bitmapDataId, static_cast<long>(record.sourceKind));
    return 0;
}

// Decodes an image to 4 bytes per pixel and stores it in a new texture. Null means that room was
// refused or the decoding failed.
std::shared_ptr<RendererTexture> OpenGLRenderer::uploadImage(const Image& image) {
    GLStateScope scope(*GLState::current, {GLStateScope::Texture0});
    auto texture = std::make_shared<RendererTexture>(std::make_shared<GLTextureName>());
    // Room is asked for at the size the image tells before it is decoded: a refusal costs no decoding.
    if (!texture->storage.set(GL_TEXTURE_2D, 0, ImageCodec::pixelBytes(image.width(), image.height(), 4))) {
        refusals_.refused("a bitmap's image", image.width(), image.height());
        return nullptr;
    }
    int width = 0;
    int height = 0;
    const PictureLimits limits = Image::currentLimits();
    PixelBuffer pixels =
        image.getSourceKind() == Image::kSourceFile
            ? ImageCodec::decodeFromFile(image.getSourcePath(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false, limits)
            : ImageCodec::decodeFromMemory(image.sourceBytes(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false, limits);
    // Computed from the decoded size, which decides how many bytes may be read from pixels. A
    // count of 0 is treated as a failure.
    const size_t bytes = ImageCodec::pixelBytes(width, height, 4);
    if (!pixels || bytes == 0) return nullptr;
    // The room is settled again here, now for the decoded size, and can still be refused.
    if (!texture->store(width, height, std::span<const uint8_t>(pixels.get(), bytes))) {
        refusals_.refused("a bitmap's image", width, height);
        return nullptr;
    }
    return texture;
}

// Only keeps the data; the upload waits until getTexture asks for the bitmap that uses it.
int32_t OpenGLRenderer::addCustomImageData(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t level,
                                           GLenum internalFormat) {
    return customImages_.add(data, width, height, level, internalFormat, maxTextureSize_);
}

std::shared_ptr<RendererTexture> OpenGLRenderer::uploadCustomImage(int32_t id) {
    const CustomImage* image = customImages_.find(id);
    if (!image) {
        customImages_.remove(id);  // logs the unknown id
        return nullptr;
    }
    // Errors already pending are not this upload's.
    for (int i = 0; i < 8 && GLState::getError() != GL_NO_ERROR; ++i) {
    }
    GLStateScope scope(*GLState::current, {GLStateScope::Texture0});
    auto texture = std::make_shared<RendererTexture>(std::make_shared<GLTextureName>());
    // A refusal returns before the data is removed, so a later getTexture can try again.
    if (!texture->storage.set(GL_TEXTURE_2D, 0, image->data.size())) {
        refusals_.refused("a custom image", image->width, image->height);
        return nullptr;
    }
    GLState::bindSmoothTexture(texture->name());
    // Levels are counted from 1 in the record and from 0 in GL, so level 1 is the full-size
    // picture.
    glCompressedTexImage2D(GL_TEXTURE_2D, image->level - 1, image->internalFormat, image->width, image->height, 0,
                           static_cast<GLsizei>(image->data.size()), image->data.data());
    const GLenum error = GLState::getError();
    // The bytes go whether or not GL took them. After an error the next getTexture finds no image
    // and returns 0 without another upload.
    customImages_.remove(id);
    if (error != GL_NO_ERROR) {
        // A format this GL lacks (PVRTC on Mesa) or bytes that do not fit it: nothing to draw.
        LARCH_LOGE("custom image %d: GL error 0x%x on upload", id, error);
        return nullptr;
    }
    return texture;
}

// Binds the current target's framebuffer, or the screen's when there is no target.
void OpenGLRenderer::bindCurrentFramebuffer() {
    const RenderBufferRecord* target = currentTarget();
    // A target without a framebuffer has a 0 here, and binding 0 would select the default
    // framebuffer. Its draws go into a 1 x 1 sink instead, made on first need.
    if (target && target->framebuffer == 0) {
        if (!refusedSink_) {
            refusedSink_ = std::make_unique<RenderBufferRecord>();
            refusedSink_->resize(1, 1, 1);
        }
        GLState::bindFramebuffer(GL_FRAMEBUFFER, refusedSink_->framebuffer);
        return;
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer : screenFramebuffer_);
}

// Sends the whole state the renderer relies on, from its own members, since other code may have
// changed GL in between. It draws nothing itself.
void OpenGLRenderer::applyOwnState() {
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_CULL_FACE);
    GLState::enable(GL_BLEND);
    GLState::blendFunc(blendSource_, blendDestination_);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    bindCurrentFramebuffer();
    GLsizei w = 0;
    GLsizei h = 0;
    // The stored size may have been set outside a stream, when setViewport only noted it; this is
    // where it reaches GL.
    if (checkedViewport(viewWidth_, viewHeight_, w, h)) GLState::viewport(0, 0, w, h);
    if (scissorOn_) {
        GLState::enable(GL_SCISSOR_TEST);
        GLState::scissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    } else {
        GLState::disable(GL_SCISSOR_TEST);
    }
    if (stencilOn_) {
        GLState::enable(GL_STENCIL_TEST);
    } else {
        GLState::disable(GL_STENCIL_TEST);
    }
    GLState::stencilMask(0xff);
    // pushStencil and popStencil keep these members in step with GL, so an open clip survives
    // being sent again.
    GLState::stencilFunc(stencilFunc_, stencilRef_, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Forgets the bound program, so the next bindProgram sends the program and its vertex pointers
    // again.
    currentProgram_ = 0;
}

// Remembers the factors so that applyOwnState can send them again.
void OpenGLRenderer::setBlend(GLenum source, GLenum destination) {
    blendSource_ = source;
    blendDestination_ = destination;
    GLState::blendFunc(source, destination);
}

// Makes the program current and points its attributes into the vertex buffer. The pointers refer
// to the buffer bound at that moment, so vertexBuffer_ must be bound before this.
void OpenGLRenderer::bindProgram(const ShaderProgram& program) {
    // Compares serials and not GL names, because GL may give the name of a deleted program to a
    // new one.
    if (program.serial() == currentProgram_) return;
    GLState::useProgram(program.name());
    for (const ShaderAttribute& attribute : program.attributes()) {
        if (attribute.name == "aVertexPosition") {
            GLState::enableVertexAttribArray(ShaderProgram::kPositionAttribute);
            GLState::vertexAttribPointer(ShaderProgram::kPositionAttribute, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                                         reinterpret_cast<const void*>(0));
        } else if (attribute.name == "aTextureCoord") {
            GLState::enableVertexAttribArray(ShaderProgram::kTextureCoordAttribute);
            GLState::vertexAttribPointer(ShaderProgram::kTextureCoordAttribute, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                                         reinterpret_cast<const void*>(8));
        } else if (attribute.name == "aColor") {
            GLState::enableVertexAttribArray(ShaderProgram::kColorAttribute);
            // Normalized, so a colour byte of 255 reaches the shader as 1.0. The colour follows 16
            // bytes of floats.
            GLState::vertexAttribPointer(ShaderProgram::kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                                         reinterpret_cast<const void*>(16));
        }
    }
    currentProgram_ = program.serial();
}

// Sends the uniforms for one draw. It must follow bindProgram, since GL sets uniforms on the
// program in use. Built-in names are matched first, so a filter's own uniform of the same name is
// not looked up.
void OpenGLRenderer::setUniforms(const ShaderProgram& program, const FilterRecord* filter, float textureWidth,
                                 float textureHeight) {
    for (const ShaderUniform& uniform : program.uniforms()) {
        if (uniform.name == "projectionVector") {
            // Half the view with y negated: a view of 800 x 600 gives 400, -300.
            const GLfloat value[2] = {viewWidth_ / 2, -viewHeight_ / 2};
            GLState::uniform2fv(uniform.location, 1, value);
        } else if (uniform.name == "uTextureSize") {
            const GLfloat value[2] = {textureWidth, textureHeight};
            GLState::uniform2fv(uniform.location, 1, value);
        } else if (uniform.name == "uSampler") {
            GLState::uniform1i(uniform.location, 0);
        } else if (filter) {
            const std::string_view name = baseName(uniform.name);
            const int32_t index = filter->uniformIndex(name);
            if (index < 0) {
                LARCH_LOGW("filter custom: uniform not defined: %.*s", static_cast<int>(name.size()), name.data());
                // The uniform keeps the value the program already holds, and the others are still
                // set.
                continue;
            }
            const UniformSlot& slot = filter->uniformSlots()[static_cast<size_t>(index)];
            const std::span<const float> data = filter->uniformData();
            // Checks the offset first, so that the subtraction cannot wrap. With 8 floats, offset
            // 6 and length 4, the 4 exceeds the 2 that are left and the slot is skipped.
            if (slot.offset < 0 || slot.length <= 0 || static_cast<size_t>(slot.offset) > data.size() ||
                static_cast<size_t>(slot.length) > data.size() - static_cast<size_t>(slot.offset)) {
                continue;
            }
            ShaderProgram::setFloatUniform(uniform, data.subspan(static_cast<size_t>(slot.offset),
                                                                 static_cast<size_t>(slot.length)));
        }
    }
}

// firstIndex counts indices while GL wants bytes: quad 2 starts at index 12, which is byte 24.
void OpenGLRenderer::drawElements(int32_t indices, int32_t firstIndex) {
    GLState::drawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint16_t)));
}

// Draws triangles with the plain texture program. A missing texture, an empty count or a program
// that did not link draws nothing.
void OpenGLRenderer::drawTextured(GLuint texture, int32_t triangles, int32_t firstIndex) {
    if (texture == 0 || triangles <= 0) return;
    const ShaderProgram& program = programs_.get("texture", renderer_shaders::kVertex, renderer_shaders::kTexture);
    if (!program.linked()) return;
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    bindProgram(program);
    // There is no filter here, so uniforms other than the built-in ones are left alone.
    setUniforms(program, nullptr, -1, -1);
    drawElements(3 * triangles, firstIndex);
}

// Like drawTextured, but the filter's kind picks the program and its data fills the uniforms. The
// texture size is passed on for shaders that read uTextureSize.
void OpenGLRenderer::drawFiltered(GLuint texture, int32_t triangles, int32_t firstIndex, const FilterRecord& filter,
                                  float textureWidth, float textureHeight) {
    if (texture == 0 || triangles <= 0) return;
    const ShaderProgram* program = nullptr;
    switch (static_cast<FilterKind>(filter.kind)) {
    case FilterKind::kColorTransform:
        program = &programs_.get("colorTransform", renderer_shaders::kVertex, renderer_shaders::kColorTransform);
        break;
    case FilterKind::kBlur: program = &programs_.get("blur", renderer_shaders::kVertex, renderer_shaders::kBlur); break;
    case FilterKind::kGlow: program = &programs_.get("glow", renderer_shaders::kVertex, renderer_shaders::kGlow); break;
    // The program comes from the filter's own two sources, so both may differ from filter to
    // filter.
    case FilterKind::kCustom: program = &programs_.getCustom(filter.vertexSource, filter.fragmentSource); break;
    // A kind without a program draws nothing, rather than showing the picture unfiltered.
    default: return;
    }
    if (!program->linked()) return;
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    bindProgram(*program);
    setUniforms(*program, &filter, textureWidth, textureHeight);
    drawElements(3 * triangles, firstIndex);
}

void OpenGLRenderer::bindMaskProgram() {
    // The rectangle only writes the stencil; any program with the shared vertex layout serves.
    const ShaderProgram& program = programs_.get("texture", renderer_shaders::kVertex, renderer_shaders::kTexture);
    if (!program.linked()) return;
    bindProgram(program);
    setUniforms(program, nullptr, -1, -1);
}

// Adds one clip level: inside the rectangle, pixels that hold level go up to level + 1, and later
// draws pass only there. With level 1, a pixel outside the first rectangle holds 0, fails the test
// and stays out.
void OpenGLRenderer::pushStencil(int32_t level, int32_t firstIndex) {
    bindMaskProgram();
    // The rectangle must mark the stencil without showing on the picture.
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLState::stencilFunc(GL_EQUAL, level, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    drawElements(6, firstIndex);
    // Kept as members too, so that applyOwnState can restore this test.
    stencilFunc_ = GL_EQUAL;
    stencilRef_ = level + 1;
    GLState::stencilFunc(GL_EQUAL, stencilRef_, 0xff);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Content drawn under the clip must not change the levels it is tested against.
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Undoes pushStencil for the same level. Only pixels at level + 1 are lowered, so outer levels
// stay as they were.
void OpenGLRenderer::popStencil(int32_t level, int32_t firstIndex) {
    bindMaskProgram();
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLState::stencilFunc(GL_EQUAL, level + 1, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    // This must be the rectangle that was pushed: a pixel it misses stays at level + 1 and fails
    // the test for level that follows.
    drawElements(6, firstIndex);
    stencilFunc_ = GL_EQUAL;
    // Back to the enclosing clip. At level 0 the test passes wherever no rectangle is left.
    stencilRef_ = level;
    GLState::stencilFunc(GL_EQUAL, stencilRef_, 0xff);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

}  // namespace larch
