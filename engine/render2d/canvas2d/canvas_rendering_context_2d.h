// The native canvas 2D context: its size, matrix and stack, text settings and colours, forwarding
// paths, fills, clips, images and text to its vector canvas, and its pixels read back or exported.
// Main thread only.
#pragma once

#include "engine/core/native_context.h"
#include "engine/core/script/script_object.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/webgl/batch/canvas2d_batch_target.h"
#include "engine/gl/webgl/batch/gl_batch_context.h"
#include "engine/render2d/font_cache.h"
#include "engine/render2d/snapshot_atlas.h"
#include "engine/render2d/spare_textures.h"
#include "engine/render2d/vg_canvas.h"
#include "engine/render2d/vg_types.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class WebGLRenderingContextBase;

class Image;
class WebGLTexture;

class CanvasRenderingContext2D : public Canvas2DBatchTarget, public GLContextOwner {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    // Reference count 1; `attached` canvases take the current engine's primary GL context at once.
    static NativeRef<CanvasRenderingContext2D> create(bool attached);
    // What the contexts of one engine may hold in the driver together, as a browser limits the
    // memory of all its canvases.
    static constexpr size_t kMaxLiveBytes = size_t{256} << 20;
    // The pixels one canvas may have: a quarter of what all may hold, as 4 bytes each.
    static constexpr int64_t kMaxCanvasPixels = static_cast<int64_t>(kMaxLiveBytes / 16);
    // create() for a script: null, with the reason logged, when the engine's contexts hold so much
    // that one more would pass kMaxLiveBytes even after a collection.
    static NativeRef<CanvasRenderingContext2D> createWithinLimit(bool attached);
    ~CanvasRenderingContext2D() override;
    void createWrapper(JSContextRef ctx) override;

    // Attaches when not yet attached (off-screen canvases take the shared context), then makes the
    // GL context current. False when no GL context can be had (the caller then does nothing).
    bool makeCurrent() override;
    void setBatchContext(std::unique_ptr<GLBatchContext> context) override;

    // State.
    void scale(float sx, float sy) override;
    void rotate(float angle) override;
    void translate(float tx, float ty) override;
    void transform(float a, float b, float c, float d, float e, float f) override;
    void setTransform(float a, float b, float c, float d, float e, float f) override;
    void save() override;
    void restore() override;
    void nativeSetFontInfo(float size, bool isBold, bool isItalic) override;
    void nativeSetTextBaseline(std::string_view text) override;
    // The display list's text runs, placed by the middle of the font's ascent and descent.
    void setLineMiddleBaseline() { textBaseline_ = kBaselineLineMiddle; }
    void nativeSetTextAlign(std::string_view text) override;
    void nativeSetFontPath(std::string_view path) override;

    // Drawing.
    void nativeSetGlobalAlpha(float alpha) override;
    // globalCompositeOperation: false, changing nothing, for a name no mode has.
    bool nativeSetCompositeOperation(std::string_view name);
    void nativeSetFillStyle(int32_t rgba) override;
    // Gradient words: kind 0 linear, 1 radial; kind kPatternKind a pattern (VGCanvas::readPattern).
    static constexpr int32_t kPatternKind = 2;
    void nativeSetFillGradient(int32_t kind, std::span<const uint8_t> data);
    void nativeSetStrokeStyle(int32_t rgba) override;
    void nativeSetStrokeGradient(int32_t kind, std::span<const uint8_t> data);
    void nativeSetLineWidth(int32_t width) override;
    // A width the batch channel's whole number cannot carry, set directly.
    void nativeSetFractionalLineWidth(float width);
    void nativeSetLineCap(int32_t cap) override;
    // The join: 0 miter, 1 round, 2 bevel; another value leaves it. Not carried by the batch channel.
    void nativeSetLineJoin(int32_t join);
    // A limit that is not positive and finite leaves it.
    void nativeSetMiterLimit(float limit);
    void nativeSetImageSmoothingEnabled(bool enabled);
    // The shadow cast under what is drawn from now on: its colour (0xRRGGBBAA), offset in pixels
    // whatever the matrix, and blur; values that are not finite, or a negative blur, leave it.
    void nativeSetShadow(int32_t rgba, float offsetX, float offsetY, float blur);
    void beginPath() override;
    void closePath() override;
    void clip() override { clip(false); }
    void fill() override { fill(false); }
    // evenOdd: the even-odd rule, else the non-zero one.
    void clip(bool evenOdd);
    void fill(bool evenOdd);
    void stroke() override;
    void rect(float x, float y, float w, float h) override;
    void fillRect(float x, float y, float w, float h) override;
    // Not carried by the batch channel; the current path stays as it was.
    void strokeRect(float x, float y, float w, float h);
    // The point (canvas space) against the current path: inside it under the rule, or on its
    // stroke at the current line width. Not carried by the batch channel.
    bool nativeIsPointInPath(float x, float y, bool evenOdd);
    bool nativeIsPointInStroke(float x, float y);
    void clearRect(float x, float y, float w, float h) override;
    void moveTo(float x, float y) override;
    void lineTo(float x, float y) override;
    void quadraticCurveTo(float cpx, float cpy, float x, float y) override;
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override;
    // Not carried by the batch channel.
    void nativeArcTo(float x1, float y1, float x2, float y2, float r);
    void nativeArc(bool anticlockwise, float x, float y, float r, float start, float end) override;
    void nativeDrawImage(Image* image, float dx, float dy) override;
    void nativeDrawImage(Image* image, float dx, float dy, float dw, float dh) override;
    void nativeDrawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) override;
    // Another canvas's context (2D or WebGL) drawn as an image of its canvas size, from a copy
    // of its picture taken now (nativeDrawImage's nine-argument form with a context as source).
    // A 2D canvas keeps the copy until its picture changes, and every draw until then shows it.
    void nativeDrawCanvas(ScriptObject* source, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                          float dh);
    void fillText(std::string_view text, float x, float y) override;
    void strokeText(std::string_view text, float x, float y) override;
    // Nothing unless `pixels` holds width × height × 4 bytes and both sides are positive. The dirty
    // rectangle is cut to the image data as a browser cuts it (a negative size spans the other
    // way); that part is drawn at (dx, dy) plus its place in the image data.
    void nativePutImageData(std::span<const uint8_t> pixels, int32_t width, int32_t height, int32_t dx, int32_t dy,
                            int32_t dirtyX, int32_t dirtyY, int32_t dirtyWidth, int32_t dirtyHeight);

    // Measuring.
    float nativeGetTextWidth(std::string_view text);
    // What a page's measureText tells besides the width, from the start of the alphabetic baseline:
    // {width, ink left, ink right, ink top, ink bottom (see TextInk), the font's ascent and descent,
    // the em box's ascent}; all 0 with no font.
    std::array<float, 8> textMetrics(std::string_view text);
    int cutTextWithWidth(std::string_view text, float maxWidth);

    // Size and output.
    void setCanvasWidth(int32_t w) override;
    void setCanvasHeight(int32_t h) override;
    void drawToDrawingBuffer() override;
    void endFrame() override;
    // Draws what is pending into the texture `name` and leaves it attached to the framebuffer.
    // The canvas's own texture is always attached, holding its whole picture (transparent when
    // never drawn); another texture only when something is pending. False, with nothing attached,
    // when the canvas's own texture cannot have storage within the budget.
    bool renderToTexture(GLuint name);
    void copyTexImage2DToCurrentTexture(int32_t target, int32_t level, int32_t format, int32_t type) override;
    bool readPicture(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void copyTexSubImage2DToCurrentTexture(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                                           int32_t format, int32_t type) override;
    // Nothing unless `buffer` holds w × h × 4 bytes and both sides are positive.
    void nativeGetImageData(int32_t x, int32_t y, int32_t w, int32_t h, std::span<uint8_t> buffer);
    // A JPEG for "image/jpeg" at the quality (0 to 1), else a PNG.
    std::string toDataURL(std::string_view type = {}, std::optional<double> quality = {});
    // The script path of the written picture; "" (with an ERROR) when a size is refused or the
    // write fails.
    std::string toTempFilePathSync(int32_t x, int32_t y, int32_t w, int32_t h, int32_t destWidth,
                                   int32_t destHeight, bool jpeg, float quality);

    // For the native renderer.
    int getMaxTextureSize();
    ObjectRef<WebGLTexture> prepareRenderTexture(WebGLTexture* texture, int32_t w, int32_t h);
    void renderToImageTexture(WebGLTexture* texture);

    // Read-only views for callers and tests.
    int canvasWidth() const { return width_; }
    int canvasHeight() const { return height_; }
    const VGTransform& matrix() const { return matrix_; }
    bool frameBegun() const { return frameBegun_; }
    bool frameDirty() const { return frameDirty_; }
    bool attached() const { return attached_; }
    int textBaseline() const { return textBaseline_; }
    int textAlign() const { return textAlign_; }
    GLuint texture() const { return texture_; }
    // The clips a frame begins with (those set in earlier frames and not restored since).
    size_t clipsInForce() const { return clips_.size(); }
    // How many times the picture was copied to be drawn into another canvas.
    uint64_t snapshotsTaken() const { return snapshotsTaken_; }
    GLContext* glContext() const { return glContext_; }
    VGCanvas* vgCanvas() const { return vgCanvas_.get(); }

    static int baselineCode(std::string_view text);
    static int alignCode(std::string_view text);

    // Use create; public for makeScriptObject.
    CanvasRenderingContext2D();

private:
    // The current engine's primary GL context, or null.
    static GLContext* primaryGLContext();
    // The WebGL context a copy of this canvas goes into, with the canvas's picture read for it;
    // null (logged as `caller`'s) when there is no such context or no picture.
    WebGLRenderingContextBase* pictureForCopy(const char* caller, std::vector<uint8_t>& rgba, int& width, int& height);
    // Premultiplied blending, as every canvas frame is drawn.
    static void useCanvasBlending();
    void attach(GLContext* context);
    void applySize();
    // Tells the collector and the engine's budget what this context holds in the driver: once
    // drawn into, the vector canvas's stores, textures and buffers, and its picture at its size.
    void noteNativeCost();
    // Whether the canvases of the engine may hold `more` bytes beside what they hold now.
    static bool budgetFits(const NativeContext::Canvas2DBudget& budget, size_t more);
    // What the canvases must give back for `more` to fit.
    static size_t budgetShortfall(const NativeContext::Canvas2DBudget& budget, size_t more);
    // Logs, once a frame, that `what` was refused.
    static void refuse(NativeContext::Canvas2DBudget& budget, const char* what);
    // Grants the canvas its picture at its size (counted from then on) when the budget can take
    // it; false (logged) when it cannot: the canvas then draws nothing, as a browser's canvas
    // whose storage cannot be had.
    bool pictureFits();
    // Begins the frame when none is, then marks it dirty; false when no GL context can be had.
    bool beginDrawing();
    void flushPendingMove();
    void render(bool flip);
    // Screen canvas: the screen shows `texture_`, scaled to the canvas's place, at the end of
    // each frame that changed it.
    void showOnScreen();
    // A size set: what was drawn before it is dropped, the picture starts again transparent and
    // the state as a new context's.
    void clearPicture();
    // The state of a new context: matrix, styles, compositing, text settings, no saved states,
    // no clip. The vector canvas takes it when its next frame begins.
    void resetState();
    // The quad of a draw from `image`, `texture` or `region` (whichever is given) under the matrix.
    void drawCommandQuad(Image* image, std::shared_ptr<const SharedTexture> texture, float sx, float sy, float sw,
                         float sh, float sourceWidth, float sourceHeight, float dx, float dy, float dw, float dh,
                         std::shared_ptr<const AtlasRegion> region = nullptr);
    // The engine's font cache.
    static FontCache* fontCache();
    int clampToMaxTextureSize(int value, bool forWidth);
    // `value` made small enough that, beside `other`, the canvas has at most kMaxCanvasPixels.
    static int clampToMaxArea(int value, int other);
    void readPixels(int x, int y, int w, int h, std::span<uint8_t> out);
    // A source's picture copied for drawing: the texture (new or one of the spares) and its size
    // in pixels, the canvas size it shows, and whether its rows run bottom up.
    struct Snapshot {
        std::shared_ptr<const SharedTexture> texture;
        // A small picture's cell in the engine's atlas, in place of a texture of its own.
        std::shared_ptr<const AtlasRegion> region;
        int width = 0;
        int height = 0;
        int canvasWidth = 0;
        int canvasHeight = 0;
        bool bottomUp = false;
    };
    // No texture when there is no picture to take.
    Snapshot copyPicture(ScriptObject* source);
    // A 2D source's picture, bound as the framebuffer, copied into a cell of the atlas: none
    // when it does not go into one.
    std::shared_ptr<const AtlasRegion> copyIntoAtlas(int width, int height);
    // The picture is about to change (drawing, a new size): the copy kept of it shows it no longer.
    void dropSnapshot();

    // The drawing state beside the matrix that the vector canvas holds too, kept here as a
    // browser's canvas keeps it: from frame to frame (the vector canvas starts each frame from its
    // reset state) and through save() and restore().
    struct DrawState {
        // The colours text is drawn with: 0 until a colour is set.
        uint32_t fillColor = 0;
        uint32_t strokeColor = 0;
        // The vector canvas's paints: a gradient's kind and words when it has them (shared by the
        // saved states), else the colour; both black until set, as a browser's canvas starts.
        uint32_t fillPaint = 0x000000FF;
        int32_t gradientKind = 0;
        std::shared_ptr<const std::vector<uint32_t>> gradient;
        uint32_t strokePaint = 0x000000FF;
        int32_t strokeGradientKind = 0;
        std::shared_ptr<const std::vector<uint32_t>> strokeGradient;
        // A pattern in place of the colour or gradient, when one is set.
        std::shared_ptr<const VGPatternImage> fillPattern;
        std::shared_ptr<const VGPatternImage> strokePattern;
        float lineWidth = 1;
        int32_t lineCap = 0;
        int32_t lineJoin = kVGMiter;
        float miterLimit = 10;
        float globalAlpha = 1;
        VGCompositeState composite;
        // Scaled pictures are smoothed unless the page turned it off (pixel art).
        bool imageSmoothing = true;
        VGShadow shadow;
    };
    struct SavedState {
        VGTransform matrix;
        DrawState draw;
        // The vector canvas frame the save came in (0 for none), and whether that frame kept a
        // level of its own for it.
        uint64_t frame = 0;
        bool vgLevel = false;
        // How many of clips_ were in force.
        size_t clips = 0;
    };
    // Saves past this depth are not kept, nor are their restores.
    static constexpr size_t kMaxSavedStates = 1024;
    // Gives the vector canvas, whose frame has begun, the matrix and the drawing state.
    void applyDrawState();
    // Pushes the clips in force from `first` on to the vector canvas's top level.
    void applyClips(size_t first = 0);

    VGTransform matrix_ = kVGIdentity;
    DrawState drawState_;
    // The clips in force, oldest first: kept as the matrix is, since the vector canvas starts each
    // frame without any.
    std::vector<std::shared_ptr<const VGClipShape>> clips_;
    std::vector<SavedState> savedStates_;
    // Counts the vector canvas frames begun.
    uint64_t frameSerial_ = 0;
    ObjectRef<GLSharedContextObject> sharedContextHolder_;
    // The engine's count of what its contexts hold, which noteNativeCost keeps.
    std::shared_ptr<NativeContext::Canvas2DBudget> budget_;
    GLContext* glContext_ = nullptr;
    std::unique_ptr<FontSelection> fontSelection_;
    std::unique_ptr<VGCanvas> vgCanvas_;
    // Snapshots of canvases drawn into this one, kept for the next frame's.
    std::shared_ptr<SpareTextures> spareTextures_ = std::make_shared<SpareTextures>();
    // Off-screen canvas: the last copy of its picture taken for drawing, while the picture is
    // unchanged since; no texture otherwise.
    Snapshot snapshot_;
    uint64_t snapshotsTaken_ = 0;
    GLuint texture_ = 0;
    // The size `texture_` was last allocated at (0 before).
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    // The budget counts the picture at the canvas's present size (pictureFits).
    bool pictureGranted_ = false;
    // A size was set since `texture_` was last drawn: it starts again transparent.
    bool clearDue_ = false;
    // Screen canvas: the picture changed since the screen last showed it.
    bool presentDue_ = false;
    int textBaseline_ = 0;
    int textAlign_ = 0;
    bool frameBegun_ = false;
    float pendingMoveX_ = 0;
    float pendingMoveY_ = 0;
    bool pendingMove_ = false;
    bool frameDirty_ = false;
    bool attached_ = false;
    int width_ = 1;
    int height_ = 1;
    float fontSize_ = 10;
    bool bold_ = false;
    bool italic_ = false;
    int maxWidthLimit_ = 0;
    int maxHeightLimit_ = 0;
    int maxTextureSize_ = 0;
    std::unique_ptr<GLBatchContext> batchContext_;
};

}  // namespace larch
