// Executes one render command stream. The stream, its vertex and index arrays and every operand
// are checked before they reach GL: a malformed stream stops with an ERROR line.
#include "engine/core/logger.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/geometry.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace larch {

// Walks a recorded command stream word by word and turns each command into GL calls or calls to
// the renderer's draw methods. Uploads replace the current vertices or indices and set the index
// cursor back to 0; draws then consume indices in order from that cursor, so uploads and draws
// only make sense in their recorded sequence. Each draw is first checked against the loaded
// counts. Target, blend, scissor and stencil state is kept in the renderer and outlives the run,
// while cursor, index mode and counts start afresh with each stream. The entry point validates the
// word count and wraps the run in a GL state scope.
class OpenGLRenderer::Executor {
public:
    // The element buffer may still hold the quad pattern from an earlier stream, so pattern draws
    // can be valid before any index upload. If explicit indices overwrote it, the count is 0 and a
    // draw of one or more triangles stops until indices are uploaded.
    Executor(OpenGLRenderer& renderer, std::span<const int32_t> stream)
        : r_(renderer), stream_(stream), indexCount_(renderer.quadIndicesLoaded_ ? kPatternIndices : 0) {}

    // An id of size 0 is printed and skipped as a single word, and the walk goes on with the word
    // after it. Only a command cut short or a handler returning false ends the run early.
    bool run() {
        while (position_ < stream_.size()) {
            const int32_t id = stream_[position_];
            const int32_t words = renderCommandWords(id);
            if (words == 0) {
                std::printf("openGLRender undefined cmd id: %d \n", id);
                ++position_;
                continue;
            }
            // The size counts the id word too. With 12 words in use, a 3-word command at word 10
            // has only 2 left and stops here, before any operand is read.
            if (static_cast<size_t>(words) > stream_.size() - position_) {
                return stop("command %d cut short", id);
            }
            operands_ = stream_.subspan(position_ + 1, static_cast<size_t>(words) - 1);
            // The position moves on only after the command has succeeded, so a stop message names
            // the word where the failing command begins.
            if (!dispatch(static_cast<RenderCmd>(id))) return false;
            position_ += static_cast<size_t>(words);
        }
        return true;
    }

private:
    // Returns false in every case, so a handler can report and leave with one return statement.
    // Messages longer than 159 characters are cut.
    template <class... Args>
    bool stop(const char* format, Args... args) {
        char text[160];
        std::snprintf(text, sizeof text, format, args...);
        LARCH_LOGE("openGLRender: %s at word %zu; stream stopped", text, position_);
        return false;
    }

    int32_t word(size_t i) const { return operands_[i]; }
    // Float operands travel as their bit pattern in an integer word: 1065353216 reads back as 1.0.
    // A numeric conversion here would give a wrong value.
    float real(size_t i) const { return std::bit_cast<float>(operands_[i]); }

    // The draw of `triangles` at p stays inside the indices in the element buffer, and every
    // vertex those indices name lies inside the uploaded vertices.
    bool drawFits(int32_t triangles) {
        if (triangles < 0) return stop("negative triangle count %d", triangles);
        if (triangles == 0) return true;
        // Computed in 64 bits, because a huge triangle count times 3 would overflow 32 bits and
        // could slip past the check below.
        const int64_t end = int64_t{p_} + int64_t{triangles} * 3;
        if (end > indexCount_) {
            return stop("draw of indices %d..%lld past the %d loaded", p_, static_cast<long long>(end), indexCount_);
        }
        int64_t maxVertex = 0;
        // An empty span means the quad pattern here: an empty explicit upload leaves an index
        // count of 0, so its draws have already stopped above.
        if (explicitIndices_.empty()) {
            // The standard pattern: quad k uses vertices 4k + {0, 1, 2, 0, 2, 3}.
            constexpr int32_t kHighest[6] = {0, 1, 2, 2, 2, 3};
            // The table holds the highest vertex named so far within a quad, which matters when a
            // draw ends in mid-quad. For 2 triangles at cursor 6, end is 12 and last is 11, giving
            // 11 / 6 * 4 + 3 = 7, so 8 vertices must be uploaded.
            const int64_t last = end - 1;
            maxVertex = last / 6 * 4 + kHighest[last % 6];
        } else {
            const auto drawn = explicitIndices_.subspan(static_cast<size_t>(p_), static_cast<size_t>(end - p_));
            maxVertex = *std::max_element(drawn.begin(), drawn.end());
        }
        if (maxVertex >= vertexCount_) {
            return stop("draw names vertex %lld of the %d uploaded", static_cast<long long>(maxVertex), vertexCount_);
        }
        return true;
    }

    // Must follow a draw even when nothing was shown for it, as with an unknown filter; otherwise
    // the next draw would use the skipped one's indices.
    void advance(int32_t triangles) { p_ += triangles * 3; }

    const FilterRecord* filter(int32_t id) const { return r_.displayList_ ? r_.displayList_->findFilter(id) : nullptr; }

    // Returns false only after a stop. Draw commands carry the id of what is drawn in operand 0,
    // the triangle count in operand 1 and, when filtered, the filter id in operand 2.
    bool dispatch(RenderCmd command) {
        switch (command) {
        case RenderCmd::kClear:
            // GL applies the scissor box to clears, so with the scissor test on only that box is
            // cleared.
            GLState::clearColor(0, 0, 0, 0);
            GLState::clear(GL_COLOR_BUFFER_BIT);
            return true;
        case RenderCmd::kDrawBitmap: {
            const int32_t triangles = word(1);
            if (!drawFits(triangles)) return false;
            r_.drawTextured(r_.getTexture(word(0)), triangles, p_);
            advance(triangles);
            return true;
        }
        case RenderCmd::kBlendMode: blendMode(word(0)); return true;
        case RenderCmd::kBindTarget: return bindTarget(word(0), real(1), real(2));
        case RenderCmd::kResizeTarget: return resizeTarget(word(0), real(1), real(2));
        case RenderCmd::kScissor: return scissor(real(0), real(1), real(2), real(3));
        case RenderCmd::kScissorOff:
            r_.scissorOn_ = false;
            GLState::disable(GL_SCISSOR_TEST);
            return true;
        case RenderCmd::kStencilOn:
            // A target gets its stencil storage only when a stencil is first wanted. The
            // framebuffer is bound again afterwards so that drawing continues in the current
            // target.
            if (RenderBufferRecord* target = r_.currentTarget()) {
                target->ensureStencil();
                r_.bindCurrentFramebuffer();
            }
            r_.stencilOn_ = true;
            GLState::enable(GL_STENCIL_TEST);
            return true;
        case RenderCmd::kStencilOff:
            r_.stencilOn_ = false;
            GLState::disable(GL_STENCIL_TEST);
            return true;
        case RenderCmd::kPushStencil:
        case RenderCmd::kPopStencil: {
            const int32_t level = word(0);
            // Level 254 is the last one for which level + 1 still fits the 255 of an 8-bit
            // stencil.
            if (level < 0 || level > 254) return stop("stencil level %d", level);
            if (!drawFits(2)) return false;
            if (command == RenderCmd::kPushStencil) {
                r_.pushStencil(level, p_);
            } else {
                r_.popStencil(level, p_);
            }
            // Push and pop each consume one mask quad, 2 triangles or 6 indices, so a pop needs
            // its own recorded quad.
            p_ += 6;
            return true;
        }
        case RenderCmd::kClearBuffers:
            // Unlike the plain clear command, this sets no clear colour and uses the one in force.
            if (word(0) != 0) GLState::clear(GL_COLOR_BUFFER_BIT);
            if (word(1) != 0) GLState::clear(GL_DEPTH_BUFFER_BIT);
            if (word(2) != 0) GLState::clear(GL_STENCIL_BUFFER_BIT);
            return true;
        case RenderCmd::kUploadVertices: return uploadVertices(word(0), word(1));
        case RenderCmd::kDrawTarget:
        case RenderCmd::kDrawTargetFiltered: {
            const int32_t triangles = word(1);
            if (!drawFits(triangles)) return false;
            // An unknown target id yields texture 0 and is skipped like a target without storage.
            // The filter operand is read only when the texture is not 0, because an unfiltered
            // draw with texture 0 also reaches the second branch.
            const RenderBufferRecord* target = r_.targets_.find(word(0));
            const GLuint texture = target && target->texture ? target->texture->name() : 0;
            // A target without storage (refused by the budget) shows nothing.
            if (texture != 0 && command == RenderCmd::kDrawTarget) {
                r_.drawTextured(texture, triangles, p_);
            } else if (const FilterRecord* found = texture != 0 ? filter(word(2)) : nullptr; found && target) {
                r_.drawFiltered(texture, triangles, p_, *found, static_cast<float>(target->width),
                                static_cast<float>(target->height));
            }
            advance(triangles);
            return true;
        }
        case RenderCmd::kDrawBitmapFiltered: {
            const int32_t triangles = word(1);
            if (!drawFits(triangles)) return false;
            if (const FilterRecord* found = filter(word(2))) {
                // An unknown filter id draws nothing at all; the picture is not shown unfiltered
                // instead.
                r_.drawFiltered(r_.getTexture(word(0)), triangles, p_, *found, -1, -1);
            }
            advance(triangles);
            return true;
        }
        case RenderCmd::kDrawText:
        case RenderCmd::kDrawGraphics:
        case RenderCmd::kDrawTextFiltered:
        case RenderCmd::kDrawGraphicsFiltered: return drawNode(command);
        // Takes effect at the next index upload; the indices already loaded stay in use until
        // then.
        case RenderCmd::kIndexMode: indexMode_ = word(0) == 1; return true;
        case RenderCmd::kUploadIndices: return uploadIndices(word(0), word(1));
        }
        return true;
    }

    // The factors suit premultiplied colour: 0 draws over, 1 adds, 2 erases by source alpha and 3
    // keeps the destination by source alpha. A source alpha of 0.25 leaves 75% of the destination
    // in mode 2 and 25% in mode 3. Other values leave the blend as it was.
    void blendMode(int32_t mode) {
        switch (mode) {
        case 0: r_.setBlend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case 1: r_.setBlend(GL_ONE, GL_ONE); break;
        case 2: r_.setBlend(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
        case 3: r_.setBlend(GL_ZERO, GL_SRC_ALPHA); break;
        default: break;
        }
    }

    // Id 0 means the active target, or the screen when there is none, and an unknown id also falls
    // back to the screen. The size operands are checked and used only for a target named by its
    // own id; the other cases take their viewport from the active target or the root size.
    bool bindTarget(int32_t id, float width, float height) {
        RenderBufferRecord* target = id == 0 ? r_.activeTarget() : r_.targets_.find(id);
        if (id != 0 && target) {
            GLsizei w = 0;
            GLsizei h = 0;
            if (!r_.checkedViewport(width, height, w, h)) {
                return stop("target size %g x %g", static_cast<double>(width), static_cast<double>(height));
            }
        }
        r_.currentTargetId_ = target ? target->id : 0;
        r_.bindCurrentFramebuffer();
        if (!target) {
            r_.setViewport(r_.rootWidth_, r_.rootHeight_);
        } else if (id == 0) {
            r_.setViewport(static_cast<float>(target->width), static_cast<float>(target->height));
        } else {
            r_.setViewport(width, height);
        }
        return true;
    }

    // An unknown id is ignored and the stream goes on. Sides from 0 to the texture limit are
    // accepted; others stop the stream.
    bool resizeTarget(int32_t id, float width, float height) {
        RenderBufferRecord* target = r_.targets_.find(id);
        if (!target) return true;
        int32_t w = 0;
        int32_t h = 0;
        if (!floatToIntChecked(width, 0, r_.maxTextureSize_, w) || !floatToIntChecked(height, 0, r_.maxTextureSize_, h)) {
            return stop("target size %g x %g", static_cast<double>(width), static_cast<double>(height));
        }
        target->resize(w, h, r_.maxTextureSize_);
        // Making the target binds its framebuffer; drawing goes on into the current one.
        r_.bindCurrentFramebuffer();
        return true;
    }

    bool scissor(float x, float y, float width, float height) {
        // Up to 2^24 a float holds every whole number exactly.
        constexpr int32_t kRange = 1 << 24;
        int32_t ix = 0;
        int32_t iy = 0;
        int32_t iw = 0;
        int32_t ih = 0;
        if (!floatToIntChecked(x, -kRange, kRange, ix) || !floatToIntChecked(y, -kRange, kRange, iy) ||
            !floatToIntChecked(width, 0, kRange, iw) || !floatToIntChecked(height, 0, kRange, ih)) {
            return stop("scissor box %g, %g, %g, %g", static_cast<double>(x), static_cast<double>(y),
                        static_cast<double>(width), static_cast<double>(height));
        }
        float targetHeight = r_.viewHeight_;
        if (const RenderBufferRecord* target = r_.currentTarget()) {
            targetHeight = static_cast<float>(target->height);
        } else if (const RenderBufferRecord* active = r_.activeTarget()) {
            targetHeight = static_cast<float>(active->height);
        }
        // GL measures the box from the bottom edge, and the y operand is an offset from the
        // target's height. For a box 50 below the top and 100 high in a target 600 high, y is -150
        // and the bottom is 450. The 64-bit sum is clamped before it is narrowed.
        const auto bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{static_cast<int32_t>(targetHeight)} + iy,
                                                                     -kRange, kRange));
        r_.scissorOn_ = true;
        // Kept beside the GL call so that applyOwnState can put the same box in force for a later
        // stream.
        r_.scissorBox_ = {ix, bottom, iw, ih};
        GLState::enable(GL_SCISSOR_TEST);
        GLState::scissor(ix, bottom, iw, ih);
        return true;
    }

    // The range is half open and starts at 1 or later; first equal to end is a valid empty upload.
    bool uploadVertices(int32_t first, int32_t end) {
        if (first < 1 || first > end || end > r_.vertexWrite || static_cast<size_t>(end) > r_.vertexData.size()) {
            return stop("vertex upload %d..%d outside the %d floats recorded", first, end, r_.vertexWrite);
        }
        const auto floats = static_cast<size_t>(end - first);
        GLState::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)),
                            r_.vertexData.data() + first, GL_DYNAMIC_DRAW);
        // A vertex takes 5 floats, so the range 1..21 gives 20 floats, 4 vertices or one quad. A
        // remainder of fewer than 5 floats does not count as a vertex.
        vertexCount_ = static_cast<int32_t>(floats / 5);
        p_ = 0;
        return true;
    }

    bool uploadIndices(int32_t first, int32_t end) {
        p_ = 0;
        // In pattern mode the operands are ignored, and the pattern is loaded again only if
        // explicit indices replaced it.
        if (!indexMode_) {
            if (!r_.quadIndicesLoaded_) r_.loadQuadIndices();
            indexCount_ = kPatternIndices;
            explicitIndices_ = {};
            return true;
        }
        if (first < 1 || first > end || end > r_.indexWrite || static_cast<size_t>(end) > r_.indexData.size()) {
            return stop("index upload %d..%d outside the %d indices recorded", first, end, r_.indexWrite);
        }
        // A view into the recorded array, not a copy, kept so that drawFits can look up the
        // vertices named. The array must not be reallocated while the stream runs.
        explicitIndices_ = std::span<const uint16_t>(r_.indexData).subspan(static_cast<size_t>(first),
                                                                            static_cast<size_t>(end - first));
        GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(explicitIndices_.size() * sizeof(uint16_t)),
                            explicitIndices_.data(), GL_DYNAMIC_DRAW);
        indexCount_ = end - first;
        // Both kinds of indices share one element buffer, so the pattern is gone now; this flag
        // also tells the next stream.
        r_.quadIndicesLoaded_ = false;
        return true;
    }

    // The id is looked up among text fields or graphics according to the command. A missing node,
    // or one that is not a text field for a text command, is logged and its indices are skipped
    // without stopping the stream.
    bool drawNode(RenderCmd command) {
        const int32_t triangles = word(1);
        if (!drawFits(triangles)) return false;
        const bool text = command == RenderCmd::kDrawText || command == RenderCmd::kDrawTextFiltered;
        const bool filtered = command == RenderCmd::kDrawTextFiltered || command == RenderCmd::kDrawGraphicsFiltered;
        const int32_t id = word(0);
        GLuint texture = 0;
        bool found = false;
        if (r_.displayList_ && text) {
            if (const auto* node = dynamic_cast<const TextFieldNode*>(r_.displayList_->findNode(id))) {
                found = true;
                texture = rendererTextureName(node->textTexture);
            }
        } else if (r_.displayList_) {
            if (const GraphicsNode* graphics = r_.displayList_->findGraphics(id)) {
                found = true;
                texture = rendererTextureName(graphics->texture);
            }
        }
        if (!found) {
            LARCH_LOGE("%s%d", text ? "draw text id error = " : "draw graphic id error = ", id);
        } else if (!filtered) {
            r_.drawTextured(texture, triangles, p_);
        } else if (const FilterRecord* found = filter(word(2))) {
            r_.drawFiltered(texture, triangles, p_, *found, -1, -1);
        }
        advance(triangles);
        return true;
    }

    OpenGLRenderer& r_;
    std::span<const int32_t> stream_;
    std::span<const int32_t> operands_;
    // Word 0 holds the count, so commands begin at word 1.
    size_t position_ = 1;
    // First index of the next draw, counted from the start of the loaded indices.
    int32_t p_ = 0;
    bool indexMode_ = false;
    // Starts at 0, so drawing any triangles before this stream's first vertex upload stops it,
    // whatever the buffer still holds.
    int32_t vertexCount_ = 0;
    int32_t indexCount_ = 0;
    std::span<const uint16_t> explicitIndices_;
};

// A count of 1 is a valid stream without commands and returns true. Words beyond the count are
// ignored.
bool OpenGLRenderer::execute(std::span<const int32_t> stream) {
    if (!initialized()) {
        LARCH_LOGE("%s", "OpenGLRenderer::execute: gl context is null");
        return false;
    }
    if (stream.empty()) return false;
    const int32_t count = stream[0];
    if (count < 1 || static_cast<size_t>(count) > stream.size()) {
        LARCH_LOGE("openGLRender: stream count %d outside 1..%zu; stream stopped", count, stream.size());
        return false;
    }
    bool ranToEnd = false;
    {
        GLStateScope scope(*GLState::current,
                           {GLStateScope::Blend, GLStateScope::CullFace, GLStateScope::DepthTest, GLStateScope::StencilTest,
                            GLStateScope::ScissorTest, GLStateScope::Viewport, GLStateScope::ClearColor,
                            GLStateScope::ColorMask, GLStateScope::Program, GLStateScope::ArrayBuffer,
                            GLStateScope::ElementArrayBuffer, GLStateScope::Framebuffer, GLStateScope::Renderbuffer,
                            GLStateScope::ActiveTexture, GLStateScope::Texture0},
                           {ShaderProgram::kPositionAttribute, ShaderProgram::kTextureCoordAttribute,
                            ShaderProgram::kColorAttribute});
        // Must be read before applyOwnState, which may bind one of the renderer's own targets;
        // later this is what drawing on the screen binds.
        screenFramebuffer_ = GLState::current->framebuffer;
        executing_ = true;
        applyOwnState();
        ranToEnd = Executor(*this, stream.first(static_cast<size_t>(count))).run();
        executing_ = false;
    }
    // Comes after the run, since commands look up nodes and filters by id in this list, and
    // happens for a stopped stream too. The early returns above skip it.
    if (displayList_) displayList_->flushPendingReleases();
    return ranToEnd;
}

}  // namespace larch
