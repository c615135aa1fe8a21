// The vector-graphics backend on OpenGL ES 2.0: records fills, strokes, clips and text and image
// commands during a frame, and replays them at the flush with one program, one vertex upload and
// 16-bit indices (32-bit for a path past them); fills by either rule through the stencil, clips
// intersected in the stencil and drawn through an offscreen surface.
#pragma once

#include "engine/render2d/vg_backend.h"
#include "engine/render2d/vg_gl_program.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace larch {

class VGGLBackend final : public VGBackend {
public:
    static constexpr int kFlagAntialias = 1;
    static constexpr int kFlagStencilStrokes = 2;
    static constexpr int kFlagDebug = 4;
    // Vertices one flush may address with 16-bit indices; a frame that would pass it is flushed
    // in parts.
    static constexpr size_t kMaxFrameVertices = 65536;
    // A path needing more goes into a part of its own with 32-bit indices, where GL has them, up
    // to this many vertices (more is dropped).
    static constexpr size_t kMaxWideVertices = size_t{1} << 21;
    // What the clips in force may hold together, so that they fit a part of a frame with room
    // to draw.
    static constexpr size_t kMaxClipVertices = kMaxFrameVertices / 4;

    enum CallType : int {
        kFill = 1,
        kConvexFill = 2,
        kStroke = 3,
        kClipPush = 5,
        kClipPop = 6,
        kText = 7,
        kImage = 8,
        kClear = 9,
        kCoverage = 10
    };

    // Draws into `framebuffer`, whose stencil is `stencilRenderbuffer` (shared with the clip surface).
    // With `programs`, the program comes from there (it must outlive create()); else it is its own.
    VGGLBackend(int flags, bool screen, GLuint framebuffer, GLuint stencilRenderbuffer,
                VGProgramCache* programs = nullptr);
    ~VGGLBackend() override;

    bool create() override;
    int createTexture(int type, int width, int height, int flags, const uint8_t* data) override;
    void deleteTexture(int image) override;
    // Whole rows y .. y + height - 1 of the texture.
    void updateTexture(int image, int y, int height, const uint8_t* data);
    bool getTextureSize(int image, int& width, int& height) const;
    void viewport(float width, float height, float devicePixelRatio) override;
    void flush(bool flip) override;
    void fill(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor, float fringe,
              const std::array<float, 4>& bounds, const VGPathCache& cache, bool evenOdd) override;
    void stroke(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor, float fringe,
                float strokeWidth, const VGPathCache& cache) override;
    bool clip(const VGPathCache& cache, bool evenOdd) override;
    bool clipMask(std::shared_ptr<const VGCoverageMask> mask) override;
    void resetClip() override;
    void textCommand(std::unique_ptr<TextDrawCommand> command, const VGPaint& paint,
                     const VGCompositeState& composite, const VGScissor& scissor) override;
    void imageCommand(std::unique_ptr<ImageDrawCommand> command, const VGPaint& paint,
                      const VGCompositeState& composite, const VGScissor& scissor) override;
    bool coverage(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                  VGCoverageMask mask) override;
    size_t heldBytes() const override;

    // What the frame has recorded so far (for tests of merging and splitting).
    struct Call {
        int type = 0;
        int image = 0;
        int pathOffset = 0;
        int pathCount = 0;
        int triangleOffset = 0;
        int triangleCount = 0;
        int uniformOffset = 0;  // record index
        std::array<GLenum, 4> blend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        int stripIndexCount = 0;
        int fillIndexCount = 0;
        int vertexCount = 0;
        // Where the call's fill triangles and joined strips start in the index array.
        int fillIndexOffset = 0;
        int stripIndexOffset = 0;
        // Fills and clips: the even-odd rule, else the non-zero one.
        bool evenOdd = false;
        // Coverage: its mask in the part's masks.
        int mask = -1;
        // A clip of a mask's pixels: its polygon is the mask's box.
        std::shared_ptr<const VGCoverageMask> clipMask;
        // Images: sampled from the nearest texel.
        bool nearest = false;
        // Drawn alone into the clip surface, which goes over the whole target (within the clips)
        // by `blend`, then by `thenBlend` when `twoPass`.
        bool wholeTarget = false;
        bool twoPass = false;
        std::array<GLenum, 4> thenBlend{GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    };
    const std::vector<Call>& calls() const { return seg_.calls; }
    size_t vertexCount() const { return seg_.verts.size(); }
    // Parts frames had to be split into before their flush (counted since creation).
    int splitFlushes() const { return splitFlushes_; }
    // Coverage masks a frame may hold until its flush (bytes); a shape past it is drawn as usual.
    static constexpr size_t kMaxMaskBytes = size_t{64} << 20;

    using FragUniforms = std::array<float, 44>;
    static constexpr std::array<GLenum, 4> kSourceOverBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                                            GL_ONE_MINUS_SRC_ALPHA};

private:
    struct GLPath {
        int fillIndexOffset = 0;
        int fillCount = 0;
        int strokeIndexOffset = 0;
        int strokeCount = 0;
        int fillVertexOffset = 0;
        int strokeVertexOffset = 0;
    };
    struct Texture {
        int id = 0;
        GLuint name = 0;
        int width = 0;
        int height = 0;
        int type = 0;
        int flags = 0;
    };
    struct ClipSurface {
        GLuint framebuffer = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        bool active = false;
        bool dirty = false;
    };
    // A clip in force at recording time, with its own copy of the polygons, so that it can be
    // recorded again after a split flush.
    struct RecordedClip {
        std::vector<std::vector<VGVertex>> polygons;
        bool evenOdd = false;
        std::shared_ptr<const VGCoverageMask> mask;
    };

    const Texture* findTexture(int id) const;
    FragUniforms convertPaint(const VGPaint& paint, const VGScissor& scissor, float width, float fringe,
                              float strokeThr) const;
    static std::array<GLenum, 4> blendOf(const VGCompositeState& composite);
    // The call's blends by `composite`; a whole-target one gets the surface it is drawn into.
    void setBlend(Call& call, const VGCompositeState& composite);
    // Whether a fill of `cache` paints every pixel of the target with one opaque colour.
    bool coversTargetOpaque(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                            const VGPathCache& cache) const;
    // Flushes what is recorded when `more` vertices would pass the 16-bit limit; false when they
    // cannot fit even in an empty frame.
    bool makeRoomFor(size_t more);
    void finishLastCall();
    // An image call of quads from `texture` with the uniform record `frag`, open for more.
    void startImageCall(GLuint texture, const FragUniforms& frag, const std::array<GLenum, 4>& blend);
    // A text or image call: the command kept for the flush, its paint as one uniform record.
    template <class Command>
    void commandCall(int type, std::vector<std::unique_ptr<Command>>& commands, std::unique_ptr<Command> command,
                     const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor, int shader);
    void joinStrips(const Call& call, bool withFill);
    void recordClip(const RecordedClip& clip);
    void prepareClipSurface();
    bool sameAsLast(int type, const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                    float fringe, bool evenOdd = false) const;
    void rememberLast(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor, float fringe,
                      const std::array<float, 4>& bounds);

    void drawSegment(bool flip);
    void drawCall(Call& call);
    // A call whose composite is not source-over, under a clip: drawn alone into the clip surface,
    // which then goes onto the target by that composite where the clips hold.
    void drawComposedThroughClip(Call& call);
    // A whole-target call with no clip in force: drawn alone into the clip surface, which then
    // goes over all of the target.
    void drawOverWholeTarget(Call& call);
    bool isRawImage(const Call& call) const;
    void drawImage(ImageDrawCommand& command);
    // An image call's quads from the frame's vertices, with the texture of its first command.
    void drawImageQuads(const Call& call);
    // What was drawn into the clip surface goes onto the target where every clip in force holds.
    // A second blend, `then`, goes over the same pixels after the first.
    void clipPass(const std::array<GLenum, 4>& blend = kSourceOverBlend, const std::array<GLenum, 4>* then = nullptr);
    // The clip surface's quad over the target by `blend`, with `record` rewritten for it.
    void surfaceQuad(int record, const std::array<GLenum, 4>& blend);
    // The stencil ops that count the triangles of a fill or clip over each pixel by its rule.
    static void stencilWinding(bool evenOdd);
    // The stencil's top bit set where the clips in force all hold, 0 elsewhere.
    void stencilClipsInForce();
    // The clip's winding counted in the stencil only where its mask covers more than half a pixel.
    void stencilThroughClipMask(const Call& clip);
    void bindClipSurfaceAndClear();
    void setUniforms(int record, int image, bool masked = false);
    // Uses the program of the record's fragment type (drawing through the coverage mask when
    // `masked`) and gives it the record; false when that program cannot be had (nothing is drawn).
    bool sendUniforms(int record, bool masked = false);
    // A coverage call: its mask goes to the mask texture on unit 1, then the paint over its box.
    void drawCoverage(const Call& call);
    void bindTextureCached(GLuint name);
    void stencilMaskCached(GLuint mask);
    void stencilFuncCached(GLenum func);
    void blendCached(const std::array<GLenum, 4>& blend);
    void check(const char* step) const;
    // The byte offset of an index of the part being drawn in the element buffer.
    const void* indexAt(int index) const;
    // Seals the part being recorded, to be drawn before the next; clips in force go on in the next.
    void sealSegment(bool wide);

    int flags_ = 0;
    bool screen_ = false;
    GLenum frontFace_ = GL_CW;
    GLuint framebuffer_ = 0;
    GLuint stencilRenderbuffer_ = 0;
    VGProgramCache* programs_ = nullptr;
    std::shared_ptr<VGGLPrograms> shader_;
    // GL draws with 32-bit indices (parts past 16 bits can be drawn).
    bool wideIndices_ = false;
    // The index type of the part being drawn, and the 16-bit copy of its indices when it fits.
    GLenum indexType_ = GL_UNSIGNED_SHORT;
    std::vector<uint16_t> shortIndices_;
    GLuint vertBuf_ = 0;
    GLuint indexBuf_ = 0;
    // What the last flush's uploads left in the two buffers.
    size_t bufferBytes_ = 0;
    std::array<float, 2> view_{0, 0};
    std::vector<Texture> textures_;
    int lastTextureId_ = 0;

    // What one flush draws with one vertex upload. A frame past the 16-bit limit is sealed into
    // parts that are drawn one after the other at the flush.
    struct Segment {
        std::vector<Call> calls;
        std::vector<GLPath> paths;
        std::vector<VGVertex> verts;
        std::vector<uint32_t> indices;
        // Its indices pass 16 bits: drawn with 32-bit ones.
        bool wide = false;
        std::vector<FragUniforms> uniforms;
        std::vector<std::unique_ptr<TextDrawCommand>> textCommands;
        std::vector<std::unique_ptr<ImageDrawCommand>> imageCommands;
        std::vector<VGCoverageMask> masks;
        // Where its copy of the clip surface's quad starts in its vertices (-1: none yet). Each
        // part has its own, as each is drawn from its own upload.
        int clipQuadOffset = -1;
    };
    static constexpr size_t kMaxSegments = 256;

    Segment seg_;
    std::vector<Segment> sealed_;
    std::vector<Call> clipStack_;
    std::vector<RecordedClip> recordedClips_;
    std::unique_ptr<ClipSurface> clipSurface_;
    bool callFinished_ = true;
    int splitFlushes_ = 0;
    // The texture coverage masks are uploaded into, one after another, and the mask bytes the
    // frame holds.
    GLuint maskTexture_ = 0;
    size_t maskTextureBytes_ = 0;
    size_t maskBytes_ = 0;
    // The texture clip masks are uploaded into, and the mask it holds now.
    GLuint clipMaskTexture_ = 0;
    std::shared_ptr<const VGCoverageMask> clipMaskUploaded_;
    size_t clipMaskTextureBytes_ = 0;

    // The texture of the last image call, while it may take more quads.
    GLuint lastImageTexture_ = 0;
    // Merging of like fills and strokes.
    VGPaint lastPaint_;
    VGCompositeState lastComposite_;
    VGScissor lastScissor_;
    float lastFringe_ = 0;
    // The width a stroke call's edge factor was made for: a stroke of another width needs its own call.
    float lastStrokeWidth_ = -1;
    std::array<float, 4> mergedBounds_{0, 0, 0, 0};

    // GL state cache, reset at each flush.
    GLuint boundTexture_ = 0;
    // The program in use in this flush (one a fragment type), and what each program was given
    // in it: its frame uniforms, and the uniform record it was given last.
    const VGGLProgram* program_ = nullptr;
    bool flip_ = false;
    // By program: each fragment type plain, then through a mask.
    std::array<bool, 2 * kVGFragTypes> programReady_{};
    std::array<FragUniforms, 2 * kVGFragTypes> sentUniforms_{};
    std::array<bool, 2 * kVGFragTypes> uniformsSent_{};
    // Texture changes since GL was last flushed.
    static constexpr int kTextureChangesPerFlush = 32;
    int textureChanges_ = 0;
    GLuint stencilMask_ = 0xffffffff;
    GLenum stencilFunc_ = GL_ALWAYS;
    bool stencilFuncSet_ = false;  // false until the cache has issued a function with mask 0xff
    std::array<GLenum, 4> blend_{GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM};
};

}  // namespace larch
