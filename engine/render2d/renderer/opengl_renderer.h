// The GL half of the display-list renderer: executes a frame's render command stream (recorded by
// the traversal into the arrays and stream of RecordingRenderer) on OpenGL ES 2.0, with its render
// targets, programs, stencil masks and scissor boxes. Main thread only; the GL context whose state
// record is current when init runs must be current for every later call.
#pragma once

#include "engine/render2d/displaylist/display_node.h"
#include "engine/render2d/displaylist/recording_renderer.h"
#include "engine/render2d/renderer/canvas_text_measurer.h"
#include "engine/render2d/renderer/custom_image_table.h"
#include "engine/render2d/renderer/render_target.h"
#include "engine/render2d/renderer/shader_program.h"
#include "engine/render2d/renderer/texture_refusals.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace larch {

class BitmapNode;
class BitmapBatchNode;
class CanvasRenderingContext2D;
class CanvasTextMeasurer;
class ContainerNode;
class DisplayList;
class FilterRecord;
class GraphicsNode;
class Image;
class ImageSystem;
class MeshNode;
class ParticleSystemNode;
class TextFieldNode;
class TextMeasurer;

class OpenGLRenderer : public RecordingRenderer {
public:
    // Quads covered by the standard index pattern (six indices each).
    static constexpr int32_t kPatternQuads = 4096;
    static constexpr int32_t kPatternIndices = kPatternQuads * 6;

    OpenGLRenderer();
    ~OpenGLRenderer() override;

    // Where bitmap data, filters, text and graphics nodes are looked up; may be null (every id
    // then names nothing). Not owned.
    void setDisplayList(DisplayList* list);
    // Where bitmap data of the image kind find their picture (the engine context's); may be null.
    void setImageSystem(ImageSystem* images) { images_ = images; }

    // Makes the buffers and the standard quad indices. False (logged) without a current GL state.
    bool init();
    bool initialized() const { return vertexBuffer_ != 0; }

    void beginFrame() override;
    // Closes the stream and executes it; false when it was stopped.
    bool endFrame();
    void resize(float width, float height);
    void setViewport(float width, float height);
    // The target that binding id 0 means from now on; an id below 1 or unknown means the screen.
    void setActiveBuffer(int32_t id, int32_t width, int32_t height);
    // No render buffer is active: frames are drawn on the screen.
    bool drawsOnScreen() const { return activeTarget() == nullptr; }

    // Runs a stream against the arrays as recorded (vertexWrite floats, indexWrite indices).
    // Word 0 is the count of words in use and must lie in 1..stream.size(). A command cut short,
    // an upload range outside what was recorded, a draw reaching past the uploaded indices or
    // vertices, or an operand out of range stops the stream with an ERROR line. True when the
    // stream ran to its end.
    bool execute(std::span<const int32_t> stream);

    // RGBA bytes of the box from the current target (the screen when none). Nothing happens
    // when the box is empty or `out` is shorter than width × height × 4.
    void getPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::span<uint8_t> out);

    // Records one quad of the region per live particle, with the particle's matrix and alpha; 1
    // when the node has bitmap data content and particles, else 0.
    int renderParticles(ParticleSystemNode& node);

    // The texture of a bitmap data, made on first use from its source; 0 for none.
    GLuint getTexture(int32_t bitmapDataId);

    // A copy of a compressed picture for bitmap data of the custom-image kind; its id or -1.
    int32_t addCustomImageData(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t level,
                               GLenum internalFormat);
    const CustomImageTable& customImages() const { return customImages_; }

    // A new render target (0 × 0 until resized) or null when the table is full; and its release,
    // which also forgets it as the current or active target.
    RenderBufferRecord* createRenderTarget() { return targets_.create(); }
    void releaseRenderTarget(int32_t id);
    RenderBufferRecord* findRenderTarget(int32_t id) const { return targets_.find(id); }
    ShaderProgramCache& programs() { return programs_; }

    // The traversal: records the node and its subtree with `matrix` applied before the current
    // target's matrix, which is put back afterwards.
    void renderNode(DisplayNode& node, const Matrix2D& matrix);
    // Records one node and its subtree at the pending offset; answers how many pictures it drew.
    int renderDisplayNode(DisplayNode& node, float offsetX, float offsetY);
    // Draw a node's picture into its texture, counted in the engine's texture budget; past the
    // budget the node keeps no texture (it is left out) and the refusal is told.
    void renderTextTexture(int32_t nodeId);
    void renderGraphicsTexture(GraphicsNode& graphics);
    // Executes what is recorded and begins a new batch.
    void endBatch() override;
    // Measures with the renderer's canvas; text fields are laid out through it.
    TextMeasurer& textMeasurer();
    // Where text and graphics textures are drawn; made on first use.
    CanvasRenderingContext2D* canvas();
    // Offscreen passes and targets stay within this side (never above what GL allows).
    void limitTextureSize(int32_t side) { maxTextureSize_ = std::min(maxTextureSize_, std::max(side, 1)); }
    float viewWidth() const { return viewWidth_; }
    float viewHeight() const { return viewHeight_; }

private:
    struct Chunk;
    class Executor;

    int renderNodeContent(DisplayNode& node, float offsetX, float offsetY);
    int renderChildren(ContainerNode& container, float offsetX, float offsetY);
    int renderChild(DisplayNode& child, float offsetX, float offsetY);
    int renderCachedNode(DisplayNode& node, float offsetX, float offsetY);
    int renderFilteredNode(DisplayNode& node, std::span<const FilterRecord* const> filters, float offsetX, float offsetY);
    int renderMaskedNode(DisplayNode& node, float offsetX, float offsetY);
    int renderClippedNode(DisplayNode& node, float offsetX, float offsetY);
    // The node drawn with its mask, its clip rectangle or neither (the choice filters make).
    int renderWithClip(DisplayNode& node, float offsetX, float offsetY);
    int renderBitmap(BitmapNode& bitmap);
    int renderBitmapBatch(BitmapBatchNode& batch);
    int renderMesh(MeshNode& mesh);
    int renderTextField(TextFieldNode& field);
    // Lays a text field out when its text or format changed since it was last laid out.
    void layOutTextField(TextFieldNode& field);
    // A text field's texture: the canvas scale, the width scaled down to fit a texture, the height
    // cut where a texture or the canvas ends (shownHeight, in the box's units, is what it shows).
    struct TextTextureSize {
        float scaleX = 1;
        float scaleY = 1;
        int32_t width = 1;
        int32_t height = 1;
        float shownHeight = 0;
    };
    // None for a box without a finite positive size.
    std::optional<TextTextureSize> textTextureSize(const Rect& box);
    int renderGraphics(GraphicsNode& graphics, int32_t ownerId);
    // A node's texture resource holding room for width x height RGBA pixels in the budget, made
    // when missing; null (the resource given back, the refusal told as `what`) past the budget.
    CanvasTexture* nodeTexture(std::shared_ptr<RendererResource>& resource, const char* what, int32_t width,
                               int32_t height);
    // The texture the canvas drew into kept in the resource; without one the resource goes.
    static void keepNodeTexture(std::shared_ptr<RendererResource>& resource, ObjectRef<WebGLTexture> texture);
    // One quad of bitmap data and its draw command (the filter variant when a filter is current).
    void drawBitmapQuad(int32_t bitmapDataId, int32_t sourceKind, bool rotated, const float (&values)[10]);
    // A render target's texture as one quad at (x, y) of its size.
    void drawTargetQuad(int32_t targetId, float x, float y, float width, float height, const FilterRecord* filter);
    void setBlendMode(int32_t mode);
    void pushStencilRect(const Rect& rect);
    void popStencilRect(const Rect& rect);
    // Offscreen drawing: a target of the size from the pool, bound and cleared, with a fresh
    // state drawing upright into it; and the way back to the previous target.
    int32_t acquireTarget(float width, float height);
    void giveBackTarget(int32_t id);
    DrawState* beginOffscreen(int32_t targetId, DrawState& fresh, float width, float height);
    void endOffscreen(DrawState* previous);

    RenderBufferRecord* currentTarget() const { return targets_.find(currentTargetId_); }
    RenderBufferRecord* activeTarget() const { return targets_.find(activeTargetId_); }
    // Puts the renderer's own GL state (target, viewport, blend, scissor, stencil, buffers) in force.
    void applyOwnState();
    void bindCurrentFramebuffer();
    // The texture of a custom image, which is used up; null when GL refuses the picture, or when
    // the budget cannot hold it (told; the image is kept for a later frame).
    std::shared_ptr<RendererTexture> uploadCustomImage(int32_t id);
    // The picture decoded to premultiplied RGBA and uploaded; null when it does not decode or the
    // budget cannot hold it (asked before decoding, told).
    std::shared_ptr<RendererTexture> uploadImage(const Image& image);
    void loadQuadIndices();
    void setBlend(GLenum source, GLenum destination);
    void bindProgram(const ShaderProgram& program);
    void setUniforms(const ShaderProgram& program, const FilterRecord* filter, float textureWidth, float textureHeight);
    void drawTextured(GLuint texture, int32_t triangles, int32_t firstIndex);
    void drawFiltered(GLuint texture, int32_t triangles, int32_t firstIndex, const FilterRecord& filter,
                      float textureWidth, float textureHeight);
    void drawElements(int32_t indices, int32_t firstIndex);
    void bindMaskProgram();
    void pushStencil(int32_t level, int32_t firstIndex);
    void popStencil(int32_t level, int32_t firstIndex);
    bool checkedViewport(float width, float height, GLsizei& w, GLsizei& h) const;

    DisplayList* displayList_ = nullptr;
    // How much deeper the walk under way may go; the bounds it measures stop where it does.
    DisplayNode::WalkDepth walk_;
    // True unless the tree drawn from `rootId` was told last as cut first at `cutAt`: the last cut
    // told is kept per root, for at most kMaxToldCuts roots.
    bool noteCutTree(int32_t rootId, int32_t cutAt);
    static constexpr size_t kMaxToldCuts = 64;
    std::unordered_map<int32_t, int32_t> toldCuts_;
    // Text fields told of as cut at a texture's end, by id, at most kMaxToldCuts.
    std::unordered_set<int32_t> toldTextCuts_;
    std::vector<int32_t> freeTargets_;
    std::unique_ptr<CanvasTextMeasurer> measurer_;
    ImageSystem* images_ = nullptr;
    TextureRefusals refusals_;
    RenderTargetTable targets_{refusals_};
    // What drawing into a target the budget refused storage reaches instead of the screen: one
    // pixel, never shown.
    std::unique_ptr<RenderBufferRecord> refusedSink_;
    CustomImageTable customImages_;
    ShaderProgramCache programs_;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    // The context the buffers were made in.
    GLNameHome home_;
    int32_t activeTargetId_ = 0;
    int32_t currentTargetId_ = 0;
    float viewWidth_ = 2;
    float viewHeight_ = 2;
    float rootWidth_ = 3;
    float rootHeight_ = 3;
    uint64_t currentProgram_ = 0;  // serial of the program in use, 0 = none
    GLenum blendSource_ = GL_ONE;
    GLenum blendDestination_ = GL_ONE_MINUS_SRC_ALPHA;
    bool scissorOn_ = false;
    std::array<GLint, 4> scissorBox_{0, 0, 0, 0};
    bool stencilOn_ = false;
    GLenum stencilFunc_ = GL_ALWAYS;
    GLint stencilRef_ = 0;
    bool quadIndicesLoaded_ = true;
    bool pendingResize_ = false;
    float pendingWidth_ = 0;
    float pendingHeight_ = 0;
    int32_t maxTextureSize_ = 2048;
    GLuint screenFramebuffer_ = 0;  // what "no target" binds: the framebuffer bound when execute began
    bool executing_ = false;
};

}  // namespace larch
