// Recording of the vector-graphics GL backend: textures, calls, paths, vertices and uniforms.
#include "engine/render2d/vg_gl_backend.h"

#include "engine/core/logger.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_state.h"
#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/text_rasterizer.h"
#include "engine/render2d/vg_gl_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace larch {

using namespace vggl;

namespace {

// Vertices a split must keep free for a call's cover quad and the clip surface's quad.
constexpr size_t kReservedQuadVerts = 12;
// How far past its points a fill's fringe reaches, with the pixel it touches.
constexpr float kFillFringeReach = 2.0f;

// Taking one from n flips its lowest set bit and the bits below, so the "and" is zero when n has a
// single bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero and negative sizes are refused first.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The union of two boxes. A box turned inside out (minima at 1e30, maxima at -1e30) works as the
// empty one: joined with a point it becomes that point, which is how stroke() gathers its bounds.
std::array<float, 4> boxAround(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

// Whether two boxes (min x, min y, max x, max y) come within `margin` of each other.
bool boxesMeet(const std::array<float, 4>& a, const std::array<float, 4>& b, float margin) {
    // Touching counts as meeting. With a margin of 2, a box ending at x = 10 meets one starting at
    // 11.5 (11.5 <= 12) if they also overlap in y. An inside-out box starts at 1e30 and so meets
    // nothing.
    return a[0] <= b[2] + margin && b[0] <= a[2] + margin && a[1] <= b[3] + margin && b[1] <= a[3] + margin;
}

// The source factor is one, not source alpha, because colours reach the blend already multiplied
// by their alpha (see putColor).
constexpr VGCompositeState kSourceOverComposite{kVGOne, kVGOneMinusSrcAlpha, kVGOne, kVGOneMinusSrcAlpha};

// One opaque colour over what is there: painting a pixel with it again changes nothing, so like
// shapes of it may go through the stencil together.
bool opaqueColourOver(const VGPaint& paint, const VGCompositeState& composite) {
    return paint.image == 0 && paint.innerColor == paint.outerColor && paint.innerColor.a >= 1.0f &&
           composite == kSourceOverComposite;
}

// An unknown factor comes back as GL_INVALID_ENUM, which blendOf looks for; it must not reach
// glBlendFunc.
GLenum blendFactor(int bit) {
    switch (bit) {
    case kVGZero: return GL_ZERO;
    case kVGOne: return GL_ONE;
    case kVGSrcColor: return GL_SRC_COLOR;
    case kVGOneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kVGDstColor: return GL_DST_COLOR;
    case kVGOneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case kVGSrcAlpha: return GL_SRC_ALPHA;
    case kVGOneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kVGDstAlpha: return GL_DST_ALPHA;
    case kVGOneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kVGSrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    default: return GL_INVALID_ENUM;
    }
}

// Spreads a 2x3 affine transform over three columns padded to four floats, the layout of a mat3
// held in vec4 uniforms. A move by (10, 20) becomes 1 0 0 0, 0 1 0 0, 10 20 1 0, so twelve floats
// from `at` on are overwritten.
void putMat(VGGLBackend::FragUniforms& frag, size_t at, const VGTransform& t) {
    const float m[12] = {t[0], t[1], 0, 0, t[2], t[3], 0, 0, t[4], t[5], 1, 0};
    std::copy(std::begin(m), std::end(m), frag.begin() + static_cast<std::ptrdiff_t>(at));
}

// Stores the colour premultiplied, as the source-over blend expects: (1, 0.5, 0) at alpha 0.5 is
// stored as 0.5, 0.25, 0, 0.5.
void putColor(VGGLBackend::FragUniforms& frag, size_t at, const VGColor& c) {
    frag[at] = c.r * c.a;
    frag[at + 1] = c.g * c.a;
    frag[at + 2] = c.b * c.a;
    frag[at + 3] = c.a;
}

// The record for passes that write the stencil and no colour. The other fields stay zero, and the
// negative threshold means that no fragment is discarded for its stroke alpha.
VGGLBackend::FragUniforms stencilOnlyRecord() {
    VGGLBackend::FragUniforms frag{};
    frag[kStrokeThr] = -1;
    frag[kType] = kShaderStencil;
    return frag;
}

}  // namespace
// Makes no GL calls; create() must succeed before anything is recorded. The framebuffer and the
// stencil renderbuffer are the caller's and are not deleted by the destructor.
VGGLBackend::VGGLBackend(int flags, bool screen, GLuint framebuffer, GLuint stencilRenderbuffer,
                         VGProgramCache* programs)
    : flags_(flags),
      screen_(screen),
      frontFace_(screen ? GL_CCW : GL_CW),
      framebuffer_(framebuffer),
      stencilRenderbuffer_(stencilRenderbuffer),
      programs_(programs) {}

// Deletes GL objects, so the context they were made in has to be current. Names still zero are
// skipped, which lets a backend whose create() failed be destroyed too. Textures flagged
// kVGImageNoDelete are left to whoever made them.
VGGLBackend::~VGGLBackend() {
    seg_.textCommands.clear();
    seg_.imageCommands.clear();
    shader_.reset();
    if (vertBuf_) GLState::deleteBuffer(vertBuf_);
    if (indexBuf_) GLState::deleteBuffer(indexBuf_);
    if (maskTexture_) GLState::deleteTexture(maskTexture_);
    if (clipMaskTexture_) GLState::deleteTexture(clipMaskTexture_);
    for (const Texture& texture : textures_)
        if (texture.name != 0 && !(texture.flags & kVGImageNoDelete)) GLState::deleteTexture(texture.name);
    if (clipSurface_) {
        glDeleteFramebuffers(1, &clipSurface_->framebuffer);
        GLState::deleteTexture(clipSurface_->texture);
    }
}

// Reading the GL error can make the driver wait for the GPU, so it is done under the debug flag
// alone. The error reported may come from any GL call since the last read, not just from the step
// named.
void VGGLBackend::check(const char* step) const {
    if (!(flags_ & kFlagDebug)) return;
    const GLenum error = GLState::getError();
    if (error != GL_NO_ERROR) Logger::print(LOG_ERROR, "Error %08x after %s\n", error, step);
}

// Returns false before any buffer is generated when the program can't be had. It also finds out
// whether the driver takes 32-bit indices, on which makeRoomFor relies for paths too large for
// 16-bit ones.
bool VGGLBackend::create() {
    check("init");
    const bool antialias = (flags_ & kFlagAntialias) != 0;
    if (programs_) {
        shader_ = programs_->get(screen_, antialias);
    } else {
        VGProgramCache own;
        shader_ = own.get(screen_, antialias);
    }
    // The cache is used here and nowhere later, so the pointer is let go rather than kept while
    // the cache may be destroyed.
    programs_ = nullptr;
    if (!shader_) return false;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    wideIndices_ = extensions && std::strstr(extensions, "GL_OES_element_index_uint") != nullptr;
    check("uniform locations");
    vertBuf_ = GLState::genBuffer();
    indexBuf_ = GLState::genBuffer();
    check("create done");
    GLState::finish();
    return true;
}

// An estimate of the memory held: four bytes a pixel for RGBA textures and the clip surface, one
// for the other textures, so a 256 x 256 RGBA texture counts 262144. Mipmap levels are not added
// in.
size_t VGGLBackend::heldBytes() const {
    size_t bytes = bufferBytes_ + maskTextureBytes_ + clipMaskTextureBytes_ + maskBytes_;
    for (const Texture& texture : textures_)
        if (texture.id != 0)
            bytes += static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) *
                     (texture.type == kVGTextureRGBA ? 4 : 1);
    if (clipSurface_) bytes += static_cast<size_t>(clipSurface_->width) * static_cast<size_t>(clipSurface_->height) * 4;
    return bytes;
}

// Id 0 marks a free slot in textures_, so it must be refused before the search or it would match
// the first free one.
const VGGLBackend::Texture* VGGLBackend::findTexture(int id) const {
    if (id == 0) return nullptr;
    for (const Texture& texture : textures_)
        if (texture.id == id) return &texture;
    return nullptr;
}

// Returns the new texture's id, or 0 when the size is empty. `data` may be null, as glTexImage2D
// then allocates the storage without filling it.
int VGGLBackend::createTexture(int type, int width, int height, int flags, const uint8_t* data) {
    if (width <= 0 || height <= 0) return 0;
    Texture* slot = nullptr;
    for (Texture& texture : textures_)
        if (texture.id == 0) {
            slot = &texture;
            break;
        }
    if (!slot) slot = &textures_.emplace_back();
    *slot = Texture{};
    // A slot is used again but its id is not: ids go on counting up, so an id kept after
    // deleteTexture finds nothing instead of the texture that took the slot.
    slot->id = ++lastTextureId_;
    slot->width = width;
    slot->height = height;
    slot->type = type;
    // OpenGL ES 2 treats a texture whose sides are not powers of two as incomplete if it repeats
    // or has mipmaps, and it would sample as black. Both flags are taken off before they are
    // stored, so the filters and wraps below agree with the slot.
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        if (flags & (kVGImageRepeatX | kVGImageRepeatY)) {
            std::printf("Repeat X/Y is not supported for non power-of-two textures (%d x %d)\n", width, height);
            flags &= ~(kVGImageRepeatX | kVGImageRepeatY);
        }
        if (flags & kVGImageMipmaps) {
            std::printf("Mip-maps is not support for non power-of-two textures (%d x %d)\n", width, height);
            flags &= ~kVGImageMipmaps;
        }
    }
    slot->flags = flags;
    slot->name = GLState::genTexture();
    bindTextureCached(slot->name);
    // Rows are tightly packed. With GL's usual alignment of 4, a one-byte texture 5 pixels wide
    // would be read as 8 bytes a row, slanting the image and running past the data. The usual
    // value is put back after the upload for other code.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = type == kVGTextureRGBA ? GL_RGBA : GL_LUMINANCE;
    GLState::texImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                        data);
    const bool mipmaps = (flags & kVGImageMipmaps) != 0;
    GLint minFilter;
    if (flags & kVGImageNearest) minFilter = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    else minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (flags & kVGImageNearest) ? GL_NEAREST : GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & kVGImageRepeatX) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & kVGImageRepeatY) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Has to come after the upload, as the smaller levels are made from level 0.
    if (mipmaps) GLState::generateMipmap(GL_TEXTURE_2D);
    check("create tex");
    if (boundTexture_ != 0) bindTextureCached(0);
    return slot->id;
}

// Frees the slot whether or not the GL texture is deleted: with kVGImageNoDelete the GL name lives
// on with its owner. An unknown id, or 0, does nothing.
void VGGLBackend::deleteTexture(int image) {
    for (Texture& texture : textures_) {
        if (texture.id != image || image == 0) continue;
        if (texture.name != 0 && !(texture.flags & kVGImageNoDelete)) {
            // GL unbinds a deleted texture and may hand its name out again. Were the old name
            // still remembered as bound, a later bind of a new texture with that name could be
            // taken for already done.
            if (boundTexture_ == texture.name) boundTexture_ = kUnknownTexture;
            GLState::deleteTexture(texture.name);
        }
        texture = Texture{};
        return;
    }
}

// Uploads whole rows from y on. `data` is the start of the full image, not of the changed rows:
// for an RGBA texture 100 wide and y = 10, reading starts 4000 bytes in. A range that leaves the
// texture is dropped whole, not cut to fit.
void VGGLBackend::updateTexture(int image, int y, int height, const uint8_t* data) {
    const Texture* texture = findTexture(image);
    if (!texture || !data || y < 0 || height <= 0 || y + height > texture->height) return;
    bindTextureCached(texture->name);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = texture->type == kVGTextureRGBA ? GL_RGBA : GL_LUMINANCE;
    const size_t rowBytes = static_cast<size_t>(texture->width) * (texture->type == kVGTextureRGBA ? 4 : 1);
    GLState::texSubImage2D(GL_TEXTURE_2D, 0, 0, y, texture->width, height, format, GL_UNSIGNED_BYTE,
                           data + static_cast<size_t>(y) * rowBytes);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    bindTextureCached(0);
}

// On an unknown id, width and height are left as the caller had them.
bool VGGLBackend::getTextureSize(int image, int& width, int& height) const {
    const Texture* texture = findTexture(image);
    if (!texture) return false;
    width = texture->width;
    height = texture->height;
    return true;
}

// The size is used for the target of an off-screen backend: it decides when a fill covers
// everything and how large the clip surface is, so it must be set before drawing is recorded.
void VGGLBackend::viewport(float width, float height, float /*devicePixelRatio*/) { view_ = {width, height}; }

// Builds one uniform record from a paint and a scissor. The caller may still overwrite kType, as
// images and text do. Equal inputs give equal records, which imageCommand uses to compare paints
// by their result.
VGGLBackend::FragUniforms VGGLBackend::convertPaint(const VGPaint& paint, const VGScissor& scissor, float width,
                                                    float fringe, float strokeThr) const {
    FragUniforms frag{};
    putColor(frag, kInnerCol, paint.innerColor);
    putColor(frag, kOuterCol, paint.outerColor);
    // A negative extent means no scissor. The matrix is left all zero, which sends every point to
    // the origin, inside an extent of 1, so nothing is cut.
    if (scissor.extent[0] < -0.5f || scissor.extent[1] < -0.5f) {
        frag[kScissorExt] = frag[kScissorExt + 1] = 1;
        frag[kScissorScale] = frag[kScissorScale + 1] = 1;
    } else {
        putMat(frag, kScissorMat, vgInverse(scissor.xform));
        frag[kScissorExt] = scissor.extent[0];
        frag[kScissorExt + 1] = scissor.extent[1];
        const VGTransform& t = scissor.xform;
        // The lengths of the transform's rows over x and over y, divided by the fringe: they turn
        // distances in the scissor's space into fringe widths, so its edge is softened over the
        // same width at any scale. At scale 2 and fringe 1 this is 2.
        frag[kScissorScale] = std::sqrt(t[0] * t[0] + t[2] * t[2]) / fringe;
        frag[kScissorScale + 1] = std::sqrt(t[1] * t[1] + t[3] * t[3]) / fringe;
    }
    frag[kExtent] = paint.extent[0];
    frag[kExtent + 1] = paint.extent[1];
    // Half the width plus half a fringe, counted in fringes. A stroke 4 wide with a fringe of 1
    // gives 2.5; a fill passes its fringe as the width and gets 1.
    frag[kStrokeMult] = (width * 0.5f + fringe * 0.5f) / fringe;
    frag[kStrokeThr] = strokeThr;
    if (paint.image != 0) {
        const Texture* texture = findTexture(paint.image);
        if (!texture) return frag;
        if (paint.rampKind == 1) {
            frag[kType] = kShaderRamp;
            frag[kRadius] = paint.radius;
            frag[kFeather] = paint.feather;
        } else if (paint.pattern) {
            // The pattern shader reads whether the tiles go on across and down from these two.
            frag[kType] = kShaderPattern;
            frag[kRadius] = (paint.patternRepeat & kVGImageRepeatX) ? 1.0f : 0.0f;
            frag[kFeather] = (paint.patternRepeat & kVGImageRepeatY) ? 1.0f : 0.0f;
        } else {
            frag[kType] = kShaderImage;
        }
        // How the sample must be read: 0 for colour already multiplied by alpha, 1 for colour that
        // still has to be, 2 for a texture of one channel.
        if (texture->type == kVGTextureRGBA) frag[kTexType] = (texture->flags & kVGImagePremultiplied) ? 0.0f : 1.0f;
        else frag[kTexType] = 2;
    } else {
        // One colour with no threshold to discard at: the gradient would mix it with itself.
        frag[kType] = paint.innerColor == paint.outerColor && strokeThr < 0 ? kShaderSolid : kShaderGradient;
        frag[kRadius] = paint.radius;
        frag[kFeather] = paint.feather;
    }
    // Inverted because the shader goes from a pixel to the paint's own space, while xform goes
    // from the paint to the canvas.
    putMat(frag, kPaintMat, vgInverse(paint.xform));
    return frag;
}

std::array<GLenum, 4> VGGLBackend::blendOf(const VGCompositeState& composite) {
    std::array<GLenum, 4> blend{blendFactor(composite.srcRGB), blendFactor(composite.dstRGB),
                                blendFactor(composite.srcAlpha), blendFactor(composite.dstAlpha)};
    // One unknown factor replaces all four with source-over, so a half-valid mix of factors is not
    // used.
    if (std::find(blend.begin(), blend.end(), GLenum{GL_INVALID_ENUM}) != blend.end())
        blend = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    return blend;
}

// May add the clip surface's quad to seg_.verts through prepareClipSurface. Code that stores a
// vertex offset for its own vertices has to read the size after this call.
void VGGLBackend::setBlend(Call& call, const VGCompositeState& composite) {
    call.blend = blendOf(composite);
    call.wholeTarget = composite.wholeTarget;
    // All zeros in `then` stands for no second blend.
    call.twoPass = composite.then != std::array<int, 4>{0, 0, 0, 0};
    if (call.twoPass)
        call.thenBlend = blendOf({composite.then[0], composite.then[1], composite.then[2], composite.then[3]});
    if (call.wholeTarget) prepareClipSurface();
}

// Must be called before any offset into seg_ is taken, because it may seal the segment and start
// an empty one. False means the draw is to be dropped, with nothing of it recorded.
bool VGGLBackend::makeRoomFor(size_t more) {
    // One path past 16-bit indices takes a part of its own with 32-bit ones.
    const bool wide = more + kReservedQuadVerts * 2 > kMaxFrameVertices;
    if (wide && (!wideIndices_ || more + kReservedQuadVerts * 2 > kMaxWideVertices)) {
        Logger::print(LOG_WARNING, "vg: a path of %zu vertices is too large to draw", more);
        return false;
    }
    const size_t limit = seg_.wide ? kMaxWideVertices : kMaxFrameVertices;
    // A small path stays in a wide segment while it fits; a wide path can't stay in a narrow one,
    // even an empty one, since its indices would not fit in 16 bits.
    if (seg_.verts.size() + more + kReservedQuadVerts <= limit && (seg_.wide || !wide)) return true;
    if (sealed_.size() + 1 >= kMaxSegments) {
        Logger::print(LOG_WARNING, "vg: the frame holds too many vertices; drawing dropped");
        return false;
    }
    sealSegment(wide);
    // Asked again because the new segment is not empty: the clips in force were recorded into it
    // and have used some of the room.
    return seg_.verts.size() + more + kReservedQuadVerts <= (seg_.wide ? kMaxWideVertices : kMaxFrameVertices);
}

void VGGLBackend::sealSegment(bool wide) {
    // Comes first because it still writes the open call's indices and cover quad, which belong in
    // the segment about to be moved away.
    finishLastCall();
    if (!seg_.calls.empty()) {
        sealed_.push_back(std::move(seg_));
        splitFlushes_++;
    }
    seg_ = Segment{};
    seg_.wide = wide;
    // Clips in force carry on into the next part of the frame.
    const std::vector<RecordedClip> clips = recordedClips_;
    for (const RecordedClip& clip : clips) recordClip(clip);
}

// Whether the last call is still open and would be drawn with the same state. A finished call
// can't grow: its indices are written, and paths added later would have none.
bool VGGLBackend::sameAsLast(int type, const VGPaint& paint, const VGCompositeState& composite,
                             const VGScissor& scissor, float fringe, bool evenOdd) const {
    // Each whole-target draw composes over what the one before left.
    return !composite.wholeTarget && !callFinished_ && !seg_.calls.empty() && seg_.calls.back().type == type &&
           seg_.calls.back().evenOdd == evenOdd && paint == lastPaint_ &&
           composite == lastComposite_ && scissor == lastScissor_ && fringe == lastFringe_;
}

// Starts the state that later draws are compared with. mergedBounds_ then grows with each draw
// merged into the call.
void VGGLBackend::rememberLast(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                               float fringe, const std::array<float, 4>& bounds) {
    lastPaint_ = paint;
    lastComposite_ = composite;
    lastScissor_ = scissor;
    lastFringe_ = fringe;
    mergedBounds_ = bounds;
}

// Writes the indices of a call's paths, which lie side by side in seg_.paths from pathOffset on.
// Run once for a call, after its last path is in, so that merged draws end up in one run of
// indices. The results go to the last call of the segment.
void VGGLBackend::joinStrips(const Call& call, bool withFill) {
    const auto first = static_cast<size_t>(call.pathOffset);
    const auto last = first + static_cast<size_t>(call.pathCount);
    Call& target = seg_.calls.back();
    if (withFill) {
        target.fillIndexOffset = static_cast<int>(seg_.indices.size());
        for (size_t p = first; p < last; p++) {
            GLPath& path = seg_.paths[p];
            // Fewer than three points make no triangle. Otherwise n points give a fan of n - 2
            // triangles from the first point: 5 points give 9 indices.
            if (path.fillCount < 3) continue;
            path.fillIndexOffset = static_cast<int>(seg_.indices.size());
            const int f = path.fillVertexOffset;
            for (int k = 1; k <= path.fillCount - 2; k++) {
                seg_.indices.push_back(static_cast<uint32_t>(f));
                seg_.indices.push_back(static_cast<uint32_t>(f + k));
                seg_.indices.push_back(static_cast<uint32_t>(f + k + 1));
            }
            target.fillIndexCount += 3 * (path.fillCount - 2);
        }
    }
    target.stripIndexOffset = static_cast<int>(seg_.indices.size());
    // Strips are joined by repeating the last index of one and the first of the next: only after
    // a strip, as a repeat at the start would turn every triangle of the next the other way round,
    // and the face culling of a fill's fringe would drop them all.
    bool joined = false;
    // Strips 10..13 and 20..23 become 10 11 12 13 13 20 20 21 22 23. The triangles across the join
    // have no area, and the second strip starts at place 6, an even one, so its triangles keep
    // their facing. This holds when the strip before has an even number of vertices.
    for (size_t p = first; p < last; p++) {
        GLPath& path = seg_.paths[p];
        if (path.strokeCount <= 0) continue;
        path.strokeIndexOffset = static_cast<int>(seg_.indices.size());
        const int s = path.strokeVertexOffset;
        const size_t before = seg_.indices.size();
        if (joined) seg_.indices.push_back(static_cast<uint32_t>(s));
        joined = true;
        for (int k = 0; k < path.strokeCount; k++) seg_.indices.push_back(static_cast<uint32_t>(s + k));
        if (p + 1 != last) seg_.indices.push_back(static_cast<uint32_t>(s + path.strokeCount - 1));
        target.stripIndexCount += static_cast<int>(seg_.indices.size() - before);
    }
}

// Closes the open call to further merging and writes what depends on all its paths. Called before
// another call is pushed and before the segment is sealed; calling it again does nothing. Images
// write their indices as they come and need nothing here.
void VGGLBackend::finishLastCall() {
    if (callFinished_ || seg_.calls.empty()) {
        callFinished_ = true;
        return;
    }
    callFinished_ = true;
    const Call call = seg_.calls.back();
    if (call.type == kFill || call.type == kConvexFill) {
        seg_.indices.reserve(seg_.indices.size() + static_cast<size_t>(call.vertexCount) * 2);
        joinStrips(call, true);
        if (call.type == kFill) {
            // After the stencil pass a fill is painted by one rectangle around everything merged
            // into it. Its six vertices come from the room makeRoomFor keeps free, so no check is
            // needed at this point.
            const float minx = mergedBounds_[0], miny = mergedBounds_[1];
            const float maxx = mergedBounds_[2], maxy = mergedBounds_[3];
            seg_.calls.back().triangleOffset = static_cast<int>(seg_.verts.size());
            seg_.calls.back().triangleCount = 6;
            seg_.verts.insert(seg_.verts.end(), {{minx, maxy, 0.5f, 1}, {maxx, maxy, 0.5f, 1}, {maxx, miny, 0.5f, 1},
                                         {minx, maxy, 0.5f, 1}, {maxx, miny, 0.5f, 1}, {minx, miny, 0.5f, 1}});
        }
    } else if (call.type == kStroke) {
        seg_.indices.reserve(seg_.indices.size() + static_cast<size_t>(call.vertexCount + 2 * call.pathCount));
        joinStrips(call, false);
    }
}

// Tells whether a fill can be replaced by a clear. It errs on the side of no: a false only costs
// speed, while a wrong true would paint over pixels the shape leaves alone.
bool VGGLBackend::coversTargetOpaque(const VGPaint& paint, const VGCompositeState& composite,
                                     const VGScissor& scissor, const VGPathCache& cache) const {
    if (cache.paths.size() != 1 || !opaqueColourOver(paint, composite) || scissor.extent[0] >= -0.5f ||
        !recordedClips_.empty())
        return false;
    // One rectangle of whole pixels (no fringe) with its corners at or past the target's, run
    // round once: four corners, each once, joined by edges along the sides. Corners traced along
    // the edges and back enclose nothing, and corners joined across make a bowtie.
    const VGPath& path = cache.paths[0];
    if (path.nfill != 4 || path.nstroke != 0 || path.fill < 0) return false;
    const std::array<float, 4>& b = cache.bounds;
    // The box may reach past the target but not fall short of it: on an 800 x 600 view, a right
    // side at 799.5 is refused, as its last column would be partly covered.
    if (b[0] > 0 || b[1] > 0 || b[2] < view_[0] || b[3] < view_[1]) return false;
    int cornersSeen = 0;
    for (size_t i = 0; i < 4; ++i) {
        const VGVertex& v = cache.verts[static_cast<size_t>(path.fill) + i];
        const VGVertex& next = cache.verts[static_cast<size_t>(path.fill) + (i + 1) % 4];
        if ((v.x != b[0] && v.x != b[2]) || (v.y != b[1] && v.y != b[3])) return false;
        // Refuses a step in which both coordinates stay (a repeated point) or both change (a
        // diagonal); what is left runs along one side.
        if ((v.x == next.x) == (v.y == next.y)) return false;
        // One bit for each corner: 1 at the minimum of both, 2 at the right, 4 at the bottom, 8 at
        // both. A closed run through all four adds up to 15, and a corner visited twice leaves
        // another bit unset.
        cornersSeen |= 1 << ((v.x == b[2] ? 1 : 0) + (v.y == b[3] ? 2 : 0));
    }
    return cornersSeen == 0xF;
}

void VGGLBackend::fill(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                       float fringe, const std::array<float, 4>& bounds, const VGPathCache& cache, bool evenOdd) {
    // An opaque colour over the whole target is what a clear to it leaves, at a fraction of the
    // cost (no blending, no shading).
    if (coversTargetOpaque(paint, composite, scissor, cache)) {
        // The clear ends the open call and leaves callFinished_ set, so a fill after it starts a
        // call of its own and keeps its place in the order.
        finishLastCall();
        Call call;
        call.type = kClear;
        call.uniformOffset = static_cast<int>(seg_.uniforms.size());
        seg_.uniforms.push_back(convertPaint(paint, scissor, fringe, fringe, -1.0f));
        seg_.calls.push_back(call);
        return;
    }
    const size_t n = cache.paths.size();
    size_t needed = 0;
    for (const VGPath& path : cache.paths) needed += static_cast<size_t>(path.nfill + path.nstroke + 2);
    if (n == 0 || !makeRoomFor(needed)) return;
    const int type = (n == 1 && cache.paths[0].convex) ? kConvexFill : kFill;
    // One convex path covers its inside once: both rules fill it alike.
    evenOdd = evenOdd && type == kFill;
    // Fills merged go through the stencil together: where two of them cover a pixel their
    // windings add up (even to nothing) and it is painted once, where two draws paint it twice.
    // They merge where no pixel can tell (an opaque colour over another's fringe is that colour).
    // Convex fills draw each triangle without the stencil and merge wherever.
    const float margin = opaqueColourOver(paint, composite) ? 0.0f : kFillFringeReach;
    const bool merge = sameAsLast(type, paint, composite, scissor, fringe, evenOdd) &&
                       (type == kConvexFill || !boxesMeet(mergedBounds_, bounds, margin));
    if (!merge) finishLastCall();

    // On a merge these paths follow straight on from the call's own, since any other kind of draw
    // in between would have finished it. That lets pathOffset and pathCount describe them all.
    const int pathOffset = static_cast<int>(seg_.paths.size());
    int vertexCount = 0;
    for (const VGPath& path : cache.paths) {
        GLPath record;
        if (path.nfill > 0) {
            record.fillVertexOffset = static_cast<int>(seg_.verts.size());
            record.fillCount = path.nfill;
            seg_.verts.insert(seg_.verts.end(), cache.verts.begin() + path.fill, cache.verts.begin() + path.fill + path.nfill);
        }
        if (path.nstroke > 0) {
            record.strokeVertexOffset = static_cast<int>(seg_.verts.size());
            record.strokeCount = path.nstroke;
            seg_.verts.insert(seg_.verts.end(), cache.verts.begin() + path.stroke,
                          cache.verts.begin() + path.stroke + path.nstroke);
        }
        vertexCount += path.nfill + path.nstroke;
        seg_.paths.push_back(record);
    }

    if (merge) {
        Call& call = seg_.calls.back();
        call.pathCount += static_cast<int>(n);
        call.vertexCount += vertexCount;
        mergedBounds_ = boxAround(mergedBounds_, bounds);
        return;
    }
    Call call;
    call.type = type;
    call.evenOdd = evenOdd;
    call.image = paint.image;
    call.pathOffset = pathOffset;
    call.pathCount = static_cast<int>(n);
    call.vertexCount = vertexCount;
    setBlend(call, composite);
    // Two records for a stencil fill, the stencil's first and the paint's after it; a convex fill
    // has the paint's alone. The order is part of what uniformOffset means for each type.
    call.uniformOffset = static_cast<int>(seg_.uniforms.size());
    if (type == kFill) seg_.uniforms.push_back(stencilOnlyRecord());
    seg_.uniforms.push_back(convertPaint(paint, scissor, fringe, fringe, -1.0f));
    seg_.calls.push_back(call);
    callFinished_ = false;
    rememberLast(paint, composite, scissor, fringe, bounds);
}

// Records the strips of a stroke, or merges them into the open call. The caller's cache may be
// used again afterwards, as its vertices are copied.
void VGGLBackend::stroke(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                         float fringe, float strokeWidth, const VGPathCache& cache) {
    const size_t n = cache.paths.size();
    size_t needed = 0;
    for (const VGPath& path : cache.paths) needed += static_cast<size_t>(path.nstroke + 2);
    if (n == 0 || !makeRoomFor(needed)) return;
    // A stroke paints each pixel it covers once, however often it crosses itself; a second stroke
    // over the same pixel paints it again. Merged, they would go through the stencil as one.
    std::array<float, 4> box{1e30f, 1e30f, -1e30f, -1e30f};
    const bool opaque = opaqueColourOver(paint, composite);
    // An opaque stroke merges wherever it lies, so its box is not worked out and stays inside out.
    // That does no harm: a stroke has no cover quad, and its merged bounds are read for strokes
    // that are not opaque.
    if (!opaque)
        for (const VGPath& path : cache.paths)
            for (int i = 0; i < path.nstroke; i++) {
                const VGVertex& v = cache.verts[static_cast<size_t>(path.stroke + i)];
                box = boxAround(box, {v.x, v.y, v.x, v.y});
            }
    // The width is compared as well because it is baked into the call's records as kStrokeMult.
    const bool merge = sameAsLast(kStroke, paint, composite, scissor, fringe) && strokeWidth == lastStrokeWidth_ &&
                       (opaque || !boxesMeet(mergedBounds_, box, 1.0f));
    if (!merge) finishLastCall();

    const int pathOffset = static_cast<int>(seg_.paths.size());
    int vertexCount = 0;
    for (const VGPath& path : cache.paths) {
        GLPath record;
        if (path.nstroke > 0) {
            record.strokeVertexOffset = static_cast<int>(seg_.verts.size());
            record.strokeCount = path.nstroke;
            seg_.verts.insert(seg_.verts.end(), cache.verts.begin() + path.stroke,
                          cache.verts.begin() + path.stroke + path.nstroke);
        }
        vertexCount += path.nstroke;
        seg_.paths.push_back(record);
    }
    if (merge) {
        seg_.calls.back().pathCount += static_cast<int>(n);
        seg_.calls.back().vertexCount += vertexCount;
        mergedBounds_ = boxAround(mergedBounds_, box);
        return;
    }
    Call call;
    call.type = kStroke;
    call.image = paint.image;
    call.pathOffset = pathOffset;
    call.pathCount = static_cast<int>(n);
    call.vertexCount = vertexCount;
    setBlend(call, composite);
    call.uniformOffset = static_cast<int>(seg_.uniforms.size());
    // The first record discards nothing; the second has a threshold of about 0.998, half a step of
    // 8-bit alpha below full, which tells the solid middle of the stroke from its soft edges.
    seg_.uniforms.push_back(convertPaint(paint, scissor, strokeWidth, fringe, -1.0f));
    seg_.uniforms.push_back(convertPaint(paint, scissor, strokeWidth, fringe, 1.0f - 0.5f / 255.0f));
    seg_.calls.push_back(call);
    callFinished_ = false;
    rememberLast(paint, composite, scissor, fringe, box);
    lastStrokeWidth_ = strokeWidth;
}

// Records a clip by the paths' polygons and keeps a copy of them, as each new segment has to
// record the clip again after the cache has moved on. Returns false when there is no path or no
// room.
bool VGGLBackend::clip(const VGPathCache& cache, bool evenOdd) {
    RecordedClip clip;
    clip.evenOdd = evenOdd;
    size_t needed = 0;
    for (const VGPath& path : cache.paths) {
        clip.polygons.emplace_back(cache.verts.begin() + path.clipFill,
                                   cache.verts.begin() + path.clipFill + path.nclipFill);
        needed += static_cast<size_t>(path.nclipFill);
    }
    if (clip.polygons.empty()) return false;
    // Every split of the frame records the clips in force again: together they must leave room
    // for drawing in a part of their own, or each split fills the next part with them alone.
    size_t inForce = 0;
    for (const RecordedClip& held : recordedClips_)
        for (const std::vector<VGVertex>& polygon : held.polygons) inForce += polygon.size();
    // Past it the context clips by the shape's mask instead.
    if (inForce + needed > kMaxClipVertices) return false;
    // Room is made before the clip joins recordedClips_. If this seals the segment, the older
    // clips alone are recorded again; with the new one already in the list, it would be pushed
    // twice.
    if (!makeRoomFor(needed)) return false;
    recordClip(clip);
    recordedClips_.push_back(std::move(clip));
    return true;
}

// Clips by a measured mask drawn on a rectangle of its box's size. The mask is shared, so
// recording the clip again in a new segment does not copy its pixels. An empty mask, or one whose
// bytes don't match its size, is refused.
bool VGGLBackend::clipMask(std::shared_ptr<const VGCoverageMask> mask) {
    if (!mask || mask->width <= 0 || mask->height <= 0 ||
        mask->alpha.size() != static_cast<size_t>(mask->width) * static_cast<size_t>(mask->height))
        return false;
    if (!makeRoomFor(4)) return false;
    RecordedClip clip;
    const auto x0 = static_cast<float>(mask->x), y0 = static_cast<float>(mask->y);
    const auto x1 = static_cast<float>(mask->x + mask->width), y1 = static_cast<float>(mask->y + mask->height);
    clip.polygons.push_back({{x0, y0, 0.5f, 1}, {x0, y1, 0.5f, 1}, {x1, y1, 0.5f, 1}, {x1, y0, 0.5f, 1}});
    clip.mask = std::move(mask);
    recordClip(clip);
    recordedClips_.push_back(std::move(clip));
    return true;
}

// Writes a clip into the current segment without touching recordedClips_, so that sealSegment can
// replay clips with it. New clips are added to the list by the callers.
void VGGLBackend::recordClip(const RecordedClip& clip) {
    const std::vector<std::vector<VGVertex>>& polygons = clip.polygons;
    // Must run before the offsets below are taken, as it may add indices and a cover quad for the
    // call before.
    finishLastCall();
    Call call;
    call.type = kClipPush;
    call.evenOdd = clip.evenOdd;
    call.clipMask = clip.mask;
    call.pathOffset = static_cast<int>(seg_.paths.size());
    call.pathCount = static_cast<int>(polygons.size());
    call.fillIndexOffset = static_cast<int>(seg_.indices.size());
    for (const std::vector<VGVertex>& polygon : polygons) {
        GLPath record;
        record.fillVertexOffset = static_cast<int>(seg_.verts.size());
        record.fillCount = static_cast<int>(polygon.size());
        record.fillIndexOffset = static_cast<int>(seg_.indices.size());
        seg_.verts.insert(seg_.verts.end(), polygon.begin(), polygon.end());
        // The polygon becomes a fan at once, because clips are not merged: 4 points give 2
        // triangles, 6 indices. With fewer than three points there are no triangles, though the
        // path is still counted.
        for (int k = 1; k + 1 < record.fillCount; k++) {
            seg_.indices.push_back(static_cast<uint32_t>(record.fillVertexOffset));
            seg_.indices.push_back(static_cast<uint32_t>(record.fillVertexOffset + k));
            seg_.indices.push_back(static_cast<uint32_t>(record.fillVertexOffset + k + 1));
            call.fillIndexCount += 3;
        }
        call.vertexCount += record.fillCount;
        seg_.paths.push_back(record);
    }
    call.uniformOffset = static_cast<int>(seg_.uniforms.size());
    seg_.uniforms.push_back(stencilOnlyRecord());
    seg_.calls.push_back(call);
    prepareClipSurface();
}

// Makes the surface that clips and whole-target blends go through on first use, fits it to an
// off-screen view whose size has changed, and gives the current segment its quad. Called while
// recording, so it leaves the backend's own framebuffer bound.
void VGGLBackend::prepareClipSurface() {
    const int width = screen_ ? StageMetrics::getBackingWidth() : static_cast<int>(view_[0]);
    const int height = screen_ ? StageMetrics::getBackingHeight() : static_cast<int>(view_[1]);
    auto attach = [this](ClipSurface& surface) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture, 0);
        // The surface borrows the target's stencil renderbuffer instead of having one, so stencil
        // values written while drawing to one are there when drawing to the other.
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilRenderbuffer_);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    };
    if (!clipSurface_) {
        clipSurface_ = std::make_unique<ClipSurface>();
        ClipSurface& surface = *clipSurface_;
        surface.framebuffer = GLState::genFramebuffer();
        surface.texture = GLState::genTexture();
        GLState::activeTexture(GL_TEXTURE0);
        GLState::bindSmoothTexture(surface.texture);
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        surface.width = width;
        surface.height = height;
        attach(surface);
        // The texture was bound past bindTextureCached, so what that remembers no longer holds.
        boundTexture_ = kUnknownTexture;
    }
    ClipSurface& surface = *clipSurface_;
    if (!screen_ && (surface.width != width || surface.height != height)) {
        // New storage goes into the same texture, so the surface's names stay the same. Its old
        // contents are lost, and it is attached again at the new size.
        GLState::bindTexture(GL_TEXTURE_2D, surface.texture);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        attach(surface);
        surface.width = width;
        surface.height = height;
        boundTexture_ = kUnknownTexture;
    }
    // One quad serves a whole segment; -1 means it has none yet. The offset points into this
    // segment's vertices, so each new segment needs its own.
    if (seg_.clipQuadOffset == -1) {
        const auto w = static_cast<float>(surface.width), h = static_cast<float>(surface.height);
        seg_.clipQuadOffset = static_cast<int>(seg_.verts.size());
        // v is set at the flush, when the flip is known.
        seg_.verts.insert(seg_.verts.end(), {{0, h, 0, 1}, {w, h, 1, 1}, {w, 0, 1, 0},
                                             {0, h, 0, 1}, {w, 0, 1, 0}, {0, 0, 0, 0}});
    }
}

// Ends the innermost clip. It is taken off the list first, so a split later in the frame does not
// bring it back. Finishing the open call keeps drawing after the pop from merging into a call made
// under the clip.
void VGGLBackend::resetClip() {
    if (!recordedClips_.empty()) recordedClips_.pop_back();
    finishLastCall();
    Call call;
    call.type = kClipPop;
    seg_.calls.push_back(call);
}

void VGGLBackend::textCommand(std::unique_ptr<TextDrawCommand> command, const VGPaint& paint,
                              const VGCompositeState& composite, const VGScissor& scissor) {
    commandCall(kText, seg_.textCommands, std::move(command), paint, composite, scissor, kShaderText);
}

// Opens an image call that later images can join. call.image is the index of its first command and
// fillIndexOffset the start of its quads; both runs stay unbroken because another kind of draw
// closes the call.
void VGGLBackend::startImageCall(GLuint texture, const FragUniforms& frag, const std::array<GLenum, 4>& blend) {
    finishLastCall();
    Call call;
    call.type = kImage;
    call.blend = blend;
    call.image = static_cast<int>(seg_.imageCommands.size());
    call.uniformOffset = static_cast<int>(seg_.uniforms.size());
    call.fillIndexOffset = static_cast<int>(seg_.indices.size());
    seg_.uniforms.push_back(frag);
    seg_.calls.push_back(call);
    callFinished_ = false;
    lastImageTexture_ = texture;
}

// Adds an image as a quad to the open call when texture, blend, filter and paint agree, and
// otherwise starts a new one. Raw commands, and null ones, are recorded by commandCall with no
// quad here.
void VGGLBackend::imageCommand(std::unique_ptr<ImageDrawCommand> command, const VGPaint& paint,
                               const VGCompositeState& composite, const VGScissor& scissor) {
    if (!command || command->raw) {
        commandCall(kImage, seg_.imageCommands, std::move(command), paint, composite, scissor, kShaderComposite);
        // A raw command replaces what is there instead of blending with it, so the blend set from
        // the composite is overwritten.
        seg_.calls.back().blend = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
        return;
    }
    if (!makeRoomFor(4)) return;
    // Images one after the other from one texture (an atlas page, or one source drawn again) with
    // one paint are one draw: the quads go with the frame's vertices.
    const GLuint texture = command->texture();
    const std::array<GLenum, 4> blend = blendOf(composite);
    // A call holding a raw command has no indices, so the test on fillIndexCount keeps quads from
    // joining it. The composite is compared through its GL factors.
    const bool open = !composite.wholeTarget && !callFinished_ && !seg_.calls.empty() &&
                      seg_.calls.back().type == kImage &&
                      seg_.calls.back().fillIndexCount > 0 && lastImageTexture_ == texture &&
                      seg_.calls.back().blend == blend && seg_.calls.back().nearest == !command->smooth;
    // The paint of the image before gives the same record (most images in a row share one).
    bool merge = open && paint == lastPaint_ && scissor == lastScissor_;
    // Paints that differ may still give the same record, so the record itself is compared before a
    // new call is started. The paint is remembered either way, which spares the next image with it
    // this work.
    if (!merge) {
        FragUniforms frag = convertPaint(paint, scissor, 1, 1, -1);
        frag[kType] = kShaderComposite;
        merge = open && seg_.uniforms[static_cast<size_t>(seg_.calls.back().uniformOffset)] == frag;
        lastPaint_ = paint;
        lastScissor_ = scissor;
        if (!merge) {
            startImageCall(texture, frag, blend);
            seg_.calls.back().nearest = !command->smooth;
            setBlend(seg_.calls.back(), composite);
        }
    }
    const std::array<float, 4>& uv = command->uvRect;
    const std::array<float, 8>& p = command->vertices;
    // Read after setBlend, which may just have put the clip surface's quad into the vertices; read
    // earlier, it would point at that quad.
    const auto base = static_cast<uint32_t>(seg_.verts.size());
    seg_.verts.insert(seg_.verts.end(), {{p[0], p[1], uv[0], uv[1] + uv[3]},
                                         {p[2], p[3], uv[0], uv[1]},
                                         {p[4], p[5], uv[0] + uv[2], uv[1] + uv[3]},
                                         {p[6], p[7], uv[0] + uv[2], uv[1]}});
    // Two triangles that share the edge between corners 1 and 2 and turn the same way.
    for (const uint16_t corner : {2, 1, 0, 1, 2, 3}) seg_.indices.push_back(static_cast<uint32_t>(base + corner));
    Call& call = seg_.calls.back();
    call.fillIndexCount += 6;
    call.vertexCount += 4;
    call.pathCount += 1;
    // Moved in last, since uv and p refer into the command. Here pathCount counts images, so the
    // call owns that many commands from call.image on.
    seg_.imageCommands.push_back(std::move(command));
}

// Draws a shape from its measured coverage as one quad over the mask's box. An empty mask is a
// success with nothing to draw; false means nothing was recorded, for a size that doesn't match,
// too many mask bytes or no room.
bool VGGLBackend::coverage(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                           VGCoverageMask mask) {
    const size_t bytes = mask.alpha.size();
    if (bytes == 0 || mask.alpha.size() != static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height))
        return bytes == 0;
    // The bytes are counted over the masks recorded so far, and the mask is checked against the
    // limit before it is taken in.
    if (maskBytes_ + bytes > kMaxMaskBytes || !makeRoomFor(6)) return false;
    finishLastCall();
    Call call;
    call.type = kCoverage;
    call.image = paint.image;
    setBlend(call, composite);
    call.mask = static_cast<int>(seg_.masks.size());
    call.uniformOffset = static_cast<int>(seg_.uniforms.size());
    seg_.uniforms.push_back(convertPaint(paint, scissor, 1, 1, -1.0f));
    // Taken after setBlend for the same reason as the base of an image's quad: a whole-target
    // blend may add vertices first.
    call.triangleOffset = static_cast<int>(seg_.verts.size());
    call.triangleCount = 6;
    const auto x0 = static_cast<float>(mask.x), y0 = static_cast<float>(mask.y);
    const auto x1 = static_cast<float>(mask.x + mask.width), y1 = static_cast<float>(mask.y + mask.height);
    seg_.verts.insert(seg_.verts.end(), {{x0, y1, 0.5f, 1}, {x1, y1, 0.5f, 1}, {x1, y0, 0.5f, 1},
                                         {x0, y1, 0.5f, 1}, {x1, y0, 0.5f, 1}, {x0, y0, 0.5f, 1}});
    maskBytes_ += bytes;
    seg_.masks.push_back(std::move(mask));
    seg_.calls.push_back(call);
    return true;
}

// Records a draw that a command object carries out by itself. The call keeps the command's index
// in `image`, and its record is the paint's with the shader type replaced. callFinished_ stays
// set, so nothing merges into it.
template <class Command>
void VGGLBackend::commandCall(int type, std::vector<std::unique_ptr<Command>>& commands,
                              std::unique_ptr<Command> command, const VGPaint& paint,
                              const VGCompositeState& composite, const VGScissor& scissor, int shader) {
    finishLastCall();
    Call call;
    call.type = type;
    setBlend(call, composite);
    call.image = static_cast<int>(commands.size());
    commands.push_back(std::move(command));
    call.uniformOffset = static_cast<int>(seg_.uniforms.size());
    FragUniforms frag = convertPaint(paint, scissor, 1, 1, -1);
    frag[kType] = shader;
    seg_.uniforms.push_back(frag);
    seg_.calls.push_back(call);
}

}  // namespace larch
