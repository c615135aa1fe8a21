// Replay of the vector-graphics GL backend at the flush: one upload, the calls in order, the
// stencil passes of fills and strokes, the clip surface, and the GL state cache.
#include "engine/render2d/vg_gl_backend.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/text_rasterizer.h"
#include "engine/render2d/vg_gl_internal.h"

namespace larch {

namespace {

// A coverage mask into the bound texture, one alpha byte a pixel, read texel for texel.
void uploadCoverage(const VGCoverageMask& mask) {
    // Mask rows are packed to the byte. With the default alignment of 4, GL would take a row 5
    // wide as 8 bytes and shear the mask.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, mask.width, mask.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                        mask.alpha.data());
    // Unpack alignment is context state, not texture state, so it goes back to GL's default for
    // uploads elsewhere.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Masks come in whatever size the shape needs, and ES 2 samples a texture whose sides are not
    // powers of two as black unless it is clamped and has no mipmap filter.
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

using namespace vggl;

// Draws what was recorded since the last flush. Sealed segments come first, in recording order,
// and the open one last; each is moved into seg_ because the drawing code reads from there. Clips
// do not carry over between segments: drawSegment empties the clip stack at its end.
void VGGLBackend::flush(bool flip) {
    finishLastCall();
    if (!sealed_.empty()) {
        std::vector<Segment> parts = std::move(sealed_);
        sealed_.clear();
        parts.push_back(std::move(seg_));
        for (Segment& part : parts) {
            seg_ = std::move(part);
            drawSegment(flip);
        }
    } else {
        drawSegment(flip);
    }
    recordedClips_.clear();
    // Forgetting the uploaded mask makes the next frame upload its first clip mask afresh,
    // whatever that mask is.
    clipMaskUploaded_.reset();
    maskBytes_ = 0;
}

// With a buffer bound, GL takes the index pointer as a byte offset. Index 6 is byte 12 with 16-bit
// indices and byte 24 with 32-bit ones, so indexType_ must already be set for the segment.
const void* VGGLBackend::indexAt(int index) const {
    const size_t size = indexType_ == GL_UNSIGNED_INT ? sizeof(uint32_t) : sizeof(uint16_t);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(index) * size);
}

// Goes with texture unit 0 active: boundTexture_ describes that unit alone. Code that binds on
// unit 1 uses GLState directly and switches back to unit 0 afterwards.
void VGGLBackend::bindTextureCached(GLuint name) {
    if (boundTexture_ == name) return;
    boundTexture_ = name;
    GLState::bindTexture(GL_TEXTURE_2D, name);
    // The software rasteriser keeps a copy of all its texture state (some 32 KB) with each change
    // in the memory of the frame's pending commands: a frame of hundreds of small images, each
    // from its own texture, grew that by megabytes of fresh pages. Sent in parts, the memory
    // stays small and is reused.
    if (++textureChanges_ < kTextureChangesPerFlush) return;
    textureChanges_ = 0;
    glFlush();
}

void VGGLBackend::stencilMaskCached(GLuint mask) {
    if (stencilMask_ == mask) return;
    stencilMask_ = mask;
    GLState::stencilMask(mask);
}

// Reference 0 and mask 0xff are fixed here, so the function alone identifies the state. Code that
// sets another reference must clear stencilFuncSet_, or a later call with the same function would
// be skipped.
void VGGLBackend::stencilFuncCached(GLenum func) {
    if (stencilFunc_ == func && stencilFuncSet_) return;
    stencilFunc_ = func;
    stencilFuncSet_ = true;
    GLState::stencilFunc(func, 0, 0xff);
}

void VGGLBackend::blendCached(const std::array<GLenum, 4>& blend) {
    if (blend_ == blend) return;
    blend_ = blend;
    GLState::blendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
}

// Makes the program for a record's type current and brings its uniforms up to date. Uniform values
// live in the program object, so what was sent is tracked per program, plain and masked apart.
// Answers false when there is no such program, and then the earlier program stays bound.
bool VGGLBackend::sendUniforms(int record, bool masked) {
    const FragUniforms& uniforms = seg_.uniforms[static_cast<size_t>(record)];
    const auto type = static_cast<int>(uniforms[kType]);
    const VGGLProgram* program = shader_->forType(type, masked);
    if (!program) return false;
    const auto at = static_cast<size_t>(type + (masked ? kVGFragTypes : 0));
    if (program != program_) {
        GLState::useProgram(program->program.name());
        program_ = program;
    }
    // These values hold for a whole segment, so they are sent at a program's first use in it;
    // drawSegment clears the flags because the view or the flip may differ next time. Samplers:
    // the paint is on unit 0, the mask on unit 1.
    if (!programReady_[at]) {
        GLState::uniform1i(program->tex, 0);
        GLState::uniform2fv(program->viewSize, 1, view_.data());
        GLState::uniform1i(program->flipY, flip_ ? 1 : 0);
        if (masked) GLState::uniform1i(program->mask, 1);
        programReady_[at] = true;
    }
    // Images and texts one after the other mostly have the same paint: each upload would be
    // another state change for GL to keep with the pending frame.
    if (!uniformsSent_[at] || uniforms != sentUniforms_[at]) {
        GLState::uniform4fv(program->frag, 11, uniforms.data());
        sentUniforms_[at] = uniforms;
        uniformsSent_[at] = true;
    }
    return true;
}

// Image 0 means no texture, and an image that findTexture does not know is treated the same way.
// Because this rebinds unit 0, a caller with a texture of its own binds it after this call.
void VGGLBackend::setUniforms(int record, int image, bool masked) {
    sendUniforms(record, masked);
    if (image != 0) {
        const Texture* texture = findTexture(image);
        bindTextureCached(texture ? texture->name : 0);
        check("tex paint tex");
    } else {
        bindTextureCached(0);
    }
}

// Leaves the clip surface as the draw target, empty and transparent.
void VGGLBackend::bindClipSurfaceAndClear() {
    GLState::bindFramebuffer(GL_FRAMEBUFFER, clipSurface_->framebuffer);
    GLState::clearColor(0, 0, 0, 0);
    // glClear obeys the stencil write mask: with a narrower mask some bits would survive. The
    // clear colour is set each time because a kClear call changes it.
    stencilMaskCached(0xff);
    GLState::clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void VGGLBackend::stencilWinding(bool evenOdd) {
    // Even-odd: each triangle over a pixel turns its stencil over, so it ends non-zero where an
    // odd number cover it. Non-zero: triangles of one facing count up, of the other down.
    if (evenOdd) {
        GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        return;
    }
    // Two overlapping triangles of the same facing leave 2, of opposite facings 0. Wrapping
    // matters: a count that goes down first turns 0 into 255 and still comes back to 0, where a
    // clamped one would stick at 0 and then end at 1. Face culling must be off, or one facing
    // would not be counted.
    GLState::stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    GLState::stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
}

// On return 0x80 marks the pixels inside the whole clip stack and the others are 0. Needs a
// cleared stencil, colour writes off and the frame's buffers bound.
void VGGLBackend::stencilClipsInForce() {
    // Each clip counts its winding in the low seven bits, then the top bit is kept only where that
    // count is not zero (the first clip sets it there), and the count goes.
    GLState::disable(GL_CULL_FACE);
    for (size_t k = 0; k < clipStack_.size(); ++k) {
        const Call& clip = clipStack_[k];
        // Writing only the low seven bits keeps the earlier clips' result in the top bit while
        // this clip counts.
        GLState::stencilMask(0x7f);
        GLState::stencilFunc(GL_ALWAYS, 0, 0xff);
        stencilWinding(clip.evenOdd);
        if (clip.clipMask) stencilThroughClipMask(clip);
        else GLState::drawElements(GL_TRIANGLES, clip.fillIndexCount, indexType_, indexAt(clip.fillIndexOffset));
        GLState::stencilMask(0xff);
        // For the first clip the mask 0x7f hides the top bit, so the test is count ≠ 0. Later
        // clips pass where 0x80 is less than the whole value, so the top bit and a count are both
        // needed: 0x81 becomes 0x80, while 0x80 (inside before, outside this clip) and 0x01 (the
        // reverse) become 0.
        if (k == 0) GLState::stencilFunc(GL_NOTEQUAL, 0x80, 0x7f);
        else GLState::stencilFunc(GL_LESS, 0x80, 0xff);
        // The quad visits the surface's pixels: those that pass take the reference 0x80, the rest
        // are zeroed, which also removes the count before the next clip.
        GLState::stencilOp(GL_ZERO, GL_ZERO, GL_REPLACE);
        GLState::drawArrays(GL_TRIANGLES, seg_.clipQuadOffset, 6);
    }
    // The loop went past the caches. The mask it left is known to be 0xff; the function has
    // another reference, so it is marked unknown.
    stencilMask_ = 0xff;
    stencilFuncSet_ = false;
}

// Draws a clip's triangles into the stencil, but only where its coverage mask is at least half
// covered. The stencil function, operation and write mask are those the caller has set.
void VGGLBackend::stencilThroughClipMask(const Call& clip) {
    const VGCoverageMask& mask = *clip.clipMask;
    if (!clipMaskTexture_) clipMaskTexture_ = GLState::genTexture();
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, clipMaskTexture_);
    // One texture serves the clip masks in turn. The same clip is stencilled again at each pass,
    // so the upload is skipped while its mask is still the one held.
    if (clipMaskUploaded_ != clip.clipMask) {
        uploadCoverage(mask);
        clipMaskUploaded_ = clip.clipMask;
        clipMaskTextureBytes_ = mask.alpha.size();
    }
    GLState::activeTexture(GL_TEXTURE0);
    // The stencil program through a mask discards what the mask leaves; the plain one is back
    // for the passes after. The clip's record may carry the surface's composite by now (a pass
    // through the clips rewrites it): it is the stencil's again.
    FragUniforms& record = seg_.uniforms[static_cast<size_t>(clip.uniformOffset)];
    record = FragUniforms{};
    record[kStrokeThr] = -1;
    record[kType] = kShaderStencil;
    if (sendUniforms(clip.uniformOffset, true)) {
        // Position and inverse size, as the shader maps a pixel by (fpos − xy) · zw. A mask at x =
        // 10 and 20 wide has its left edge at 0 and its middle, pixel 20, at 0.5.
        const float box[4] = {static_cast<float>(mask.x), static_cast<float>(mask.y),
                              1.0f / static_cast<float>(mask.width), 1.0f / static_cast<float>(mask.height)};
        GLState::uniform4fv(program_->maskBox, 1, box);
        GLState::drawElements(GL_TRIANGLES, clip.fillIndexCount, indexType_, indexAt(clip.fillIndexOffset));
    }
    sendUniforms(clip.uniformOffset);
    // Unit 1 is left empty and unit 0 active again, as the texture cache assumes.
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    GLState::activeTexture(GL_TEXTURE0);
    check("clip mask");
}

// Puts what was drawn on the clip surface onto the target inside the clips in force, once with
// `blend` and, if given, again with `then`. Does nothing when no clip is active or nothing was
// drawn since the last pass. It leaves the target bound, so a caller that goes on under a clip
// must bind and clear the surface again.
void VGGLBackend::clipPass(const std::array<GLenum, 4>& blend, const std::array<GLenum, 4>* then) {
    if (!clipSurface_ || !clipSurface_->active || !clipSurface_->dirty || clipStack_.empty()) return;
    const Call& top = clipStack_.back();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLState::enable(GL_STENCIL_TEST);
    for (const std::array<GLenum, 4>* pass : {&blend, then}) {
        if (!pass) continue;
        // A pass clears the clips' stencil where it draws: each pass sets it again.
        stencilMaskCached(0xff);
        GLState::clear(GL_STENCIL_BUFFER_BIT);
        // Colour is off while the clips' shapes are drawn: they may mark the stencil but not the
        // picture.
        GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        setUniforms(top.uniformOffset, 0);
        check("clip");
        stencilClipsInForce();
        GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Reference 0x80 lets through the pixels inside the whole stack. The operation zeroes what
        // the quad touches, so ordinary fills, which test against 0, find a clean stencil later.
        GLState::stencilFunc(GL_EQUAL, 0x80, 0xff);
        GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        surfaceQuad(top.uniformOffset, *pass);
    }
    GLState::disable(GL_STENCIL_TEST);
    clipSurface_->dirty = false;
}

// Overwrites the given record with a composite one, so a call must have finished with its own
// record before it is passed here. Inner alpha 1 puts the surface on unscaled.
void VGGLBackend::surfaceQuad(int record, const std::array<GLenum, 4>& blend) {
    FragUniforms& frag = seg_.uniforms[static_cast<size_t>(record)];
    frag = FragUniforms{};
    frag[kStrokeThr] = -1;
    frag[kType] = kShaderComposite;
    frag[kInnerCol + 3] = 1;
    setUniforms(record, 0);
    // The surface holds premultiplied colour drawn over transparency: it goes onto the target as
    // that colour would have.
    blendCached(blend);
    GLState::disable(GL_CULL_FACE);
    // Must come after setUniforms, which has just bound texture 0.
    bindTextureCached(clipSurface_->texture);
    GLState::drawArrays(GL_TRIANGLES, seg_.clipQuadOffset, 6);
}

// Draws one image from client memory, so both buffer bindings must be 0; otherwise GL would take
// these addresses as offsets. The vertex pointers are left on a local array, and drawCall points
// them back at the frame's buffer afterwards.
void VGGLBackend::drawImage(ImageDrawCommand& command) {
    const std::array<float, 4>& uv = command.uvRect;
    const std::array<float, 8>& p = command.vertices;
    // Four vertices of x, y, u, v, 16 bytes apart. Corners 0 and 2 take the far v (uv[1] + uv[3]),
    // corners 1 and 3 the near one.
    const float quad[16] = {p[0], p[1], uv[0],         uv[1] + uv[3], p[2], p[3], uv[0],         uv[1],
                            p[4], p[5], uv[0] + uv[2], uv[1] + uv[3], p[6], p[7], uv[0] + uv[2], uv[1]};
    static constexpr uint16_t kQuadIndices[6] = {2, 1, 0, 1, 2, 3};
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    bindTextureCached(command.texture());
    GLState::disable(GL_CULL_FACE);
    GLState::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
    GLState::enable(GL_CULL_FACE);
}

// Draws a run of images whose quads were recorded into the frame's buffers, with one draw call.
// call.image is the first command and pathCount the number of them; the whole run uses the first
// one's texture.
void VGGLBackend::drawImageQuads(const Call& call) {
    const auto first = static_cast<size_t>(call.image);
    const size_t end = first + static_cast<size_t>(call.pathCount);
    if (end > seg_.imageCommands.size() || !seg_.imageCommands[first]) return;
    if (!sendUniforms(call.uniformOffset)) return;
    bindTextureCached(seg_.imageCommands[first]->texture());
    // The canvas's textures are smooth; one drawn from its nearest texels is so for this call only.
    const auto filter = [](GLint mode) {
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    };
    if (call.nearest) filter(GL_NEAREST);
    GLState::disable(GL_CULL_FACE);
    GLState::drawElements(GL_TRIANGLES, call.fillIndexCount, indexType_, indexAt(call.fillIndexOffset));
    GLState::enable(GL_CULL_FACE);
    // Filters belong to the texture object, so without this a later draw from the same texture
    // would stay blocky.
    if (call.nearest) filter(GL_LINEAR);
    check("imageQuads");
    // The commands are released here, after the draw that needed their texture.
    for (size_t i = first; i < end; ++i) seg_.imageCommands[i].reset();
}

// Paints a call's triangles multiplied by its coverage mask. A mask can be drawn once: its bytes
// are released at the end, and a second call returns at the empty check.
void VGGLBackend::drawCoverage(const Call& call) {
    if (call.mask < 0 || static_cast<size_t>(call.mask) >= seg_.masks.size()) return;
    VGCoverageMask& mask = seg_.masks[static_cast<size_t>(call.mask)];
    if (mask.alpha.empty()) return;
    if (!maskTexture_) maskTexture_ = GLState::genTexture();
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, maskTexture_);
    uploadCoverage(mask);
    GLState::activeTexture(GL_TEXTURE0);
    maskTextureBytes_ = mask.alpha.size();
    setUniforms(call.uniformOffset, call.image, true);
    const auto type = static_cast<int>(seg_.uniforms[static_cast<size_t>(call.uniformOffset)][kType]);
    // If the masked program did not build, another program is still current and has no mask;
    // drawing with it would paint the triangles whole, so the call is skipped.
    if (program_ && program_ == shader_->forType(type, true)) {
        const float box[4] = {static_cast<float>(mask.x), static_cast<float>(mask.y), 1.0f / static_cast<float>(mask.width),
                              1.0f / static_cast<float>(mask.height)};
        GLState::uniform4fv(program_->maskBox, 1, box);
        check("coverage");
        GLState::disable(GL_CULL_FACE);
        GLState::drawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
        GLState::enable(GL_CULL_FACE);
    }
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    GLState::activeTexture(GL_TEXTURE0);
    // Drawn: the bytes go now, not at the end of the frame.
    std::vector<uint8_t>().swap(mask.alpha);
}

// Raw images are the ones that bypass the clip surface. A negative index turns into a huge size_t
// and fails the range test.
bool VGGLBackend::isRawImage(const Call& call) const {
    const auto index = static_cast<size_t>(call.image);
    return call.type == kImage && call.fillIndexCount == 0 && index < seg_.imageCommands.size() &&
           seg_.imageCommands[index] && seg_.imageCommands[index]->raw;
}

// For a call under a clip whose blend is not source-over or which affects the whole target.
// Blending it on the transparent surface would miss the picture beneath, so it is drawn alone
// there and its blend is applied when the surface goes onto the target.
void VGGLBackend::drawComposedThroughClip(Call& call) {
    // Earlier drawing must reach the target first, or it would be blended along with this call.
    clipPass();
    bindClipSurfaceAndClear();
    Call alone = call;
    alone.blend = kSourceOverBlend;
    // With these cleared and source-over set, drawCall takes its ordinary path and does not come
    // back here.
    alone.wholeTarget = alone.twoPass = false;
    drawCall(alone);
    clipPass(call.blend, call.twoPass ? &call.thenBlend : nullptr);
    // clipPass left the target bound; the calls that follow under the clip need the empty surface.
    bindClipSurfaceAndClear();
}

// The same idea with no clip active: the shape is drawn on the surface, then the full quad is
// blended on, so pixels outside the shape are blended with transparency too.
void VGGLBackend::drawOverWholeTarget(Call& call) {
    bindClipSurfaceAndClear();
    Call alone = call;
    alone.blend = kSourceOverBlend;
    alone.wholeTarget = alone.twoPass = false;
    drawCall(alone);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLState::disable(GL_STENCIL_TEST);
    // The call's own record is spent: it carries the surface's composite now.
    surfaceQuad(call.uniformOffset, call.blend);
    if (call.twoPass) surfaceQuad(call.uniformOffset, call.thenBlend);
    GLState::enable(GL_CULL_FACE);
}

// Replays one call. Fills and strokes expect a stencil of 0 where they draw and set it back to 0.
// Calls with special blending are turned aside first and come back through here as plain ones.
void VGGLBackend::drawCall(Call& call) {
    const bool antialias = (flags_ & kFlagAntialias) != 0;
    const bool drawing = call.type == kFill || call.type == kConvexFill || call.type == kStroke ||
                         call.type == kText || call.type == kImage || call.type == kCoverage;
    if (drawing && (call.blend != kSourceOverBlend || call.wholeTarget) && clipSurface_ && clipSurface_->active &&
        !isRawImage(call)) {
        drawComposedThroughClip(call);
        return;
    }
    if (drawing && call.wholeTarget && clipSurface_ && seg_.clipQuadOffset >= 0 && !isRawImage(call)) {
        drawOverWholeTarget(call);
        return;
    }
    if (call.type != kClipPop) blendCached(call.blend);
    switch (call.type) {
    case kFill:
        GLState::enable(GL_STENCIL_TEST);
        stencilMaskCached(0xff);
        stencilFuncCached(GL_ALWAYS);
        GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // A fill has two records: the first for the stencil pass, the next one for the paint.
        setUniforms(call.uniformOffset, 0);
        check("fill simple");
        stencilWinding(call.evenOdd);
        GLState::disable(GL_CULL_FACE);
        if (call.fillIndexCount > 0)
            GLState::drawElements(GL_TRIANGLES, call.fillIndexCount, indexType_,
                                  indexAt(call.fillIndexOffset));
        GLState::enable(GL_CULL_FACE);
        GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        setUniforms(call.uniformOffset + 1, call.image);
        check("fill fill");
        if (antialias && call.stripIndexCount > 0) {
            // The fringe goes only where the winding is 0, outside the interior, so edge pixels
            // are not painted twice.
            stencilFuncCached(GL_EQUAL);
            GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            GLState::drawElements(GL_TRIANGLE_STRIP, call.stripIndexCount, indexType_,
                                  indexAt(call.stripIndexOffset));
        }
        // The cover triangles paint where the winding is not 0, and zero the stencil as they go,
        // ready for the next fill.
        stencilFuncCached(GL_NOTEQUAL);
        GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        GLState::drawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
        GLState::disable(GL_STENCIL_TEST);
        break;
    case kConvexFill:
        setUniforms(call.uniformOffset, call.image);
        check("convex fill");
        if (call.fillIndexCount > 0)
            GLState::drawElements(GL_TRIANGLES, call.fillIndexCount, indexType_,
                                  indexAt(call.fillIndexOffset));
        if (antialias && call.stripIndexCount > 0)
            GLState::drawElements(GL_TRIANGLE_STRIP, call.stripIndexCount, indexType_,
                                  indexAt(call.stripIndexOffset));
        break;
    case kStroke:
        if (call.stripIndexCount <= 0) break;
        GLState::enable(GL_STENCIL_TEST);
        stencilMaskCached(0xff);
        // Only pixels still at 0 are painted, and painting raises them to 1, so a stroke that
        // crosses itself does not blend twice there. Fragments below the second record's threshold
        // are discarded and stay 0.
        stencilFuncCached(GL_EQUAL);
        GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        setUniforms(call.uniformOffset + 1, call.image);
        check("stroke fill 0");
        GLState::drawElements(GL_TRIANGLE_STRIP, call.stripIndexCount, indexType_,
                              indexAt(call.stripIndexOffset));
        // The second pass uses the first record and fills in the pixels that the first pass left
        // at 0: the soft edges.
        setUniforms(call.uniformOffset, call.image);
        stencilFuncCached(GL_EQUAL);
        GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        GLState::drawElements(GL_TRIANGLE_STRIP, call.stripIndexCount, indexType_,
                              indexAt(call.stripIndexOffset));
        // The same strip once more without colour, to bring its stencil back to 0.
        GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        stencilFuncCached(GL_ALWAYS);
        GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        check("stroke fill 1");
        GLState::drawElements(GL_TRIANGLE_STRIP, call.stripIndexCount, indexType_,
                              indexAt(call.stripIndexOffset));
        GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLState::disable(GL_STENCIL_TEST);
        break;
    case kCoverage:
        drawCoverage(call);
        break;
    case kClear: {
        const FragUniforms& frag = seg_.uniforms[static_cast<size_t>(call.uniformOffset)];
        GLState::clearColor(frag[kInnerCol], frag[kInnerCol + 1], frag[kInnerCol + 2], frag[kInnerCol + 3]);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        break;
    }
    case kClipPush:
        // What is on the surface was drawn under the older clips, so it goes on before this one
        // joins the stack.
        clipPass();
        clipStack_.push_back(call);
        if (clipSurface_) {
            clipSurface_->active = true;
            bindClipSurfaceAndClear();
        }
        break;
    case kClipPop:
        // The reverse order of a push: the drawing must pass through this clip while it is still
        // on the stack.
        clipPass();
        if (!clipStack_.empty()) clipStack_.pop_back();
        if (clipStack_.empty()) {
            if (clipSurface_) clipSurface_->active = clipSurface_->dirty = false;
            GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        } else if (clipSurface_) {
            bindClipSurfaceAndClear();
        }
        break;
    case kImage:
        // Images with indices were recorded as quads in the frame's buffers; one without them is
        // drawn by its command below.
        if (call.fillIndexCount > 0) {
            drawImageQuads(call);
            break;
        }
        [[fallthrough]];
    case kText: {
        // The draws below use client arrays, so the frame's buffers are unbound first and both
        // bindings and pointers are restored after the draw.
        GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const auto index = static_cast<size_t>(call.image);
        if (call.type == kText && index < seg_.textCommands.size() && seg_.textCommands[index]) {
            setUniforms(call.uniformOffset, 0);
            seg_.textCommands[index]->draw(view_[0], view_[1]);
            // The command binds its own texture.
            boundTexture_ = kUnknownTexture;
            check("textCmd");
            seg_.textCommands[index].reset();
        } else if (call.type == kImage && index < seg_.imageCommands.size() && seg_.imageCommands[index]) {
            ImageDrawCommand& image = *seg_.imageCommands[index];
            // A raw image goes past the clip: what was drawn under the clip goes on first.
            const bool pastClip = image.raw && clipSurface_ && clipSurface_->active;
            if (pastClip) {
                // The clips draw from the frame's buffers, which the image commands leave unbound.
                GLState::bindBuffer(GL_ARRAY_BUFFER, vertBuf_);
                GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuf_);
                clipPass();
                GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
                GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
                GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
                // clipPass set its own blend, so the image's is needed again.
                blendCached(call.blend);
            }
            setUniforms(call.uniformOffset, 0);
            drawImage(image);
            if (pastClip) bindClipSurfaceAndClear();
            check("imageCmd");
            seg_.imageCommands[index].reset();
        }
        GLState::bindBuffer(GL_ARRAY_BUFFER, vertBuf_);
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuf_);
        GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(VGVertex), nullptr);
        GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(VGVertex),
                                     reinterpret_cast<const void*>(2 * sizeof(float)));
        break;
    }
    default:
        break;
    }
    // Marks the surface as holding something for the next clipPass. Calls turned aside at the top
    // return before this, with the surface already passed on and cleared.
    if (clipSurface_ && clipSurface_->active &&
        (call.type == kFill || call.type == kConvexFill || call.type == kStroke || call.type == kText ||
         call.type == kImage || call.type == kCoverage))
        clipSurface_->dirty = true;
}

void VGGLBackend::drawSegment(bool flip) {
    if (!seg_.calls.empty()) {
        // Other code may have changed GL since the last segment, so the caches are reset along
        // with the state they describe.
        program_ = nullptr;
        flip_ = flip;
        programReady_.fill(false);
        GLState::enable(GL_CULL_FACE);
        GLState::cullFace(GL_BACK);
        // Turning y over mirrors the triangles and swaps their facing; without the swap, back-face
        // culling would drop the wrong ones.
        GLState::frontFace(flip ? (frontFace_ == GL_CW ? GL_CCW : GL_CW) : frontFace_);
        GLState::enable(GL_BLEND);
        GLState::disable(GL_DEPTH_TEST);
        GLState::disable(GL_SCISSOR_TEST);
        GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLState::stencilMask(0xffffffff);
        GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        GLState::stencilFunc(GL_ALWAYS, 0, 0xffffffff);
        GLState::activeTexture(GL_TEXTURE0);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        boundTexture_ = 0;
        // Other canvases draw with the same programs between flushes.
        uniformsSent_.fill(false);
        stencilMask_ = 0xffffffff;
        stencilFunc_ = GL_ALWAYS;
        stencilFuncSet_ = false;
        // No blend function has this value as a factor, so the first call's blend is sent whatever
        // it is.
        blend_ = {GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM};

        // The surface quad samples the row that the same vertex stage put there: canvas row 0 is
        // texture row 0 unless the screen variant or the flip (but not both) turned it over.
        if (clipSurface_ && seg_.clipQuadOffset >= 0 &&
            static_cast<size_t>(seg_.clipQuadOffset) + 6 <= seg_.verts.size()) {
            // On the screen without a flip, turned is true: the vertex at y = 0 gets v = 1, the
            // top of the texture, where the screen stage drew row 0. Offscreen without a flip it
            // gets 0. This has to happen before the upload below.
            const bool turned = screen_ != flip;
            for (size_t i = 0; i < 6; i++) {
                VGVertex& v = seg_.verts[static_cast<size_t>(seg_.clipQuadOffset) + i];
                const bool atTop = v.y == 0.0f;
                v.v = atTop != turned ? 0.0f : 1.0f;
            }
        }
        GLState::bindBuffer(GL_ARRAY_BUFFER, vertBuf_);
        GLState::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(seg_.verts.size() * sizeof(VGVertex)), seg_.verts.data(),
                            GL_STREAM_DRAW);
        // Indices go to GL in 16 bits unless the part addresses more vertices.
        indexType_ = seg_.wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        const void* indices = seg_.indices.data();
        size_t indexBytes = seg_.indices.size() * sizeof(uint32_t);
        if (!seg_.wide) {
            // Narrowing loses nothing as long as the recorder sets `wide` for a part with indices
            // above 65535.
            shortIndices_.assign(seg_.indices.begin(), seg_.indices.end());
            indices = shortIndices_.data();
            indexBytes = shortIndices_.size() * sizeof(uint16_t);
        }
        bufferBytes_ = seg_.verts.size() * sizeof(VGVertex) + indexBytes;
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuf_);
        GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STREAM_DRAW);
        GLState::enableVertexAttribArray(0);
        GLState::enableVertexAttribArray(1);
        GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(VGVertex), nullptr);
        GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(VGVertex),
                                     reinterpret_cast<const void*>(2 * sizeof(float)));

        for (Call& call : seg_.calls) drawCall(call);

        // Drawing still on the surface goes onto the target now, while the buffers with the clips'
        // triangles and the quad are bound.
        clipPass();
        GLState::disableVertexAttribArray(0);
        GLState::disableVertexAttribArray(1);
        GLState::disable(GL_CULL_FACE);
        GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
        GLState::useProgram(0);
        bindTextureCached(0);
        check("after draw");
    }
    // Runs for an empty segment too. clear() keeps the vectors' memory for the next recording, and
    // dropping the clip stack means the next segment starts unclipped.
    seg_.verts.clear();
    seg_.indices.clear();
    seg_.paths.clear();
    seg_.calls.clear();
    seg_.uniforms.clear();
    clipStack_.clear();
    seg_.textCommands.clear();
    seg_.imageCommands.clear();
    seg_.masks.clear();
    seg_.clipQuadOffset = -1;
    callFinished_ = true;
    if (clipSurface_) {
        // A segment can end with clips still pushed; then the clip surface may be the bound
        // framebuffer, and the target is put back for whoever draws next.
        const bool wasActive = clipSurface_->active;
        clipSurface_->active = false;
        clipSurface_->dirty = false;
        if (wasActive) GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }
}

}  // namespace larch
