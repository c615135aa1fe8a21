// The splash logo: its alpha over frames driven by explicit time steps, the option's bits, the
// finish, the corner logo after a resume, its place and size, and the GL state it puts back.
#include "engine/gl/splash.h"

#include "engine/gl/drawing_buffer.h"
#include "engine/gl/image_codec.h"
#include "tests/engine/gl/gl_screen_fixture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace larch::gltest {
namespace {

constexpr Rgba kGameRed{255, 0, 0, 255};
constexpr Rgba kGameBlue{0, 0, 255, 255};
// Transparent black, which the centred splash leaves wherever the logo does not cover the screen.
constexpr Rgba kCleared{0, 0, 0, 0};

class SplashTest : public GLScreenTest {
protected:
    // Decodes the splash's own PNG a second time, so that `expectLogo` compares the screen with
    // pixels that did not pass through the splash's texture.
    void SetUp() override {
        GLScreenTest::SetUp();
        PixelBuffer pixels = ImageCodec::decodeFromMemory(LarchSplash::logoPng(), &logoWidth, &logoHeight,
                                                          GL_UNSIGNED_BYTE, 4, true, false);
        ASSERT_TRUE(pixels);
        logo.assign(pixels.get(), pixels.get() + static_cast<size_t>(logoWidth) * logoHeight * 4);
    }

    // Sets the option before the splash is constructed. A null `option` leaves the options
    // untouched, which is how the absent case is tested.
    std::unique_ptr<LarchSplash> makeSplash(const char* option) {
        if (option) Options::set("larch.logo", option);
        return std::make_unique<LarchSplash>();
    }

    // Does not check its range; `uniformLogoAt` keeps the coordinates inside the picture.
    Rgba logoAt(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(logoWidth) + static_cast<size_t>(x)) * 4;
        return {logo[at], logo[at + 1], logo[at + 2], logo[at + 3]};
    }

    // The logo's colour around (x, y) when a 6 x 6 block of it is one colour, so that filtering
    // cannot change it.
    std::optional<Rgba> uniformLogoAt(int x, int y) const {
        // The block spans x - 2 to x + 3, so in a logo 100 wide x may run from 2 to 96. This also
        // turns away the negative or too large positions that `expectLogo` computes just beyond
        // the quad.
        if (x < 2 || y < 2 || x + 3 >= logoWidth || y + 3 >= logoHeight) return std::nullopt;
        const Rgba colour = logoAt(x, y);
        for (int dy = -2; dy <= 3; ++dy)
            for (int dx = -2; dx <= 3; ++dx)
                if (logoAt(x + dx, y + dy) != colour) return std::nullopt;
        return colour;
    }

    // Checks the whole screen: inside the splash's quad, where the logo is locally one colour, the
    // premultiplied logo times `alpha` over `background`; outside it, `outside`. Answers the
    // number of logo pixels checked.
    int expectLogo(const LarchSplash& splash, float alpha, const Rgba& background, const Rgba& outside) {
        const int width = StageMetrics::getBackingWidth();
        const int height = StageMetrics::getBackingHeight();
        const std::vector<uint8_t> screen = readScreen();
        // The expected curve runs outside 0 to 1, down to -2, while a pixel can show no less than
        // nothing and no more than the full logo.
        const float shown = std::clamp(alpha, 0.0f, 1.0f);
        int checked = 0;
        int mismatches = 0;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const size_t at = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
                const Rgba got{screen[at], screen[at + 1], screen[at + 2], screen[at + 3]};
                // Takes the pixel's centre into clip space: px = 200 of 400 gives 200.5 / 400 * 2
                // - 1 = 0.0025. Row 0 of the screen is at the bottom, as clip space has it.
                const float x = (static_cast<float>(px) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
                const float y = (static_cast<float>(py) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
                const float u = (x - splash.quad().x) / splash.quad().width;
                // Flipped, because clip space rises upwards while the logo's rows are counted from
                // the top.
                const float v = 1.0f - (y - splash.quad().y) / splash.quad().height;
                // Pixels up to 2% of the quad's size beyond its edge are not held to `outside`.
                // They go on to `uniformLogoAt`, which rejects them, so the edge, where rounding
                // decides, is not judged.
                const float margin = 0.02f;
                if (u < -margin || u > 1 + margin || v < -margin || v > 1 + margin) {
                    // Every mismatch is counted but only the first three are reported, so a wholly
                    // wrong screen does not flood the log.
                    if (!near(got, outside) && ++mismatches <= 3)
                        ADD_FAILURE() << "outside the logo at " << px << "," << py;
                    continue;
                }
                // Floored before the cast, which alone would round -0.5 to 0 and move a point
                // outside the logo into it.
                const auto ix = static_cast<int>(std::floor(u * static_cast<float>(logoWidth)));
                const auto iy = static_cast<int>(std::floor(v * static_cast<float>(logoHeight)));
                const std::optional<Rgba> texel = uniformLogoAt(ix, iy);
                if (!texel) continue;
                Rgba want{};
                // The logo's colours already carry their alpha, so they are scaled by `shown`
                // alone and only the background is weighted by the rest. Texel (128, 0, 0, 128) at
                // 0.5 over opaque blue: coverage is 0.251, so the result is (64, 0, 191, 255).
                const float coverage = static_cast<float>((*texel)[3]) / 255.0f * shown;
                for (size_t i = 0; i < 4; ++i)
                    want[i] = static_cast<int>(
                        std::lround(static_cast<float>((*texel)[i]) * shown + background[i] * (1.0f - coverage)));
                ++checked;
                // Allows 3 steps per channel for rounding in blending and filtering.
                if (!near(got, want, 3) && ++mismatches <= 3)
                    ADD_FAILURE() << "logo pixel at " << px << "," << py << " is " << got[0] << "," << got[1] << ","
                                  << got[2] << "," << got[3] << ", not " << want[0] << "," << want[1] << "," << want[2]
                                  << "," << want[3];
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Callers ask for more than 1000, so that the check cannot pass by having found no pixel
        // to compare.
        return checked;
    }

    // Asks GL as well as the splash, so an id still held after its object was deleted does not
    // count as live. The context must be current.
    bool objectsLive(const LarchSplash& splash) const {
        return splash.texture() != 0 && glIsTexture(splash.texture()) && glIsProgram(splash.program()) &&
               glIsBuffer(splash.vertexBuffer());
    }

    std::vector<uint8_t> logo;
    int logoWidth = 0;
    int logoHeight = 0;
};

// One entry in `alphas` for each update of half a second. `finishAfterFrame` counts from 1, and
// the finish comes after that frame has been checked.
struct AlphaCurve {
    const char* name;
    int finishAfterFrame;
    std::vector<float> alphas;
};

// The game's first frame comes early or late; each frame the screen holds the game's red first.
TEST_F(SplashTest, AlphaRisesHoldsAndFallsAfterTheFinish) {
    // In the first curve alpha rises over one second, holds until 2 s and falls to 0 at 3 s. In
    // the second the finish comes only after 4 s: until then alpha keeps falling below zero by 0.5
    // a frame, which shows nothing, and the frame after the finish takes up the fall at 0.5.
    const AlphaCurve curves[] = {
        {"first frame at once", 1, {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f}},
        {"first frame at the eighth", 8, {0.5f, 1.0f, 1.0f, 1.0f, -0.5f, -1.0f, -1.5f, -2.0f, 0.5f, 0.0f}},
    };
    makeScreen(400, 300);
    for (const AlphaCurve& curve : curves) {
        SCOPED_TRACE(curve.name);
        std::unique_ptr<LarchSplash> splash = makeSplash("1");
        // Zero means started; a splash switched off reports a negative time.
        EXPECT_EQ(splash->time(), 0.0f);
        for (size_t frame = 0; frame < curve.alphas.size(); ++frame) {
            SCOPED_TRACE(frame + 1);
            // Red before each update, so that the transparent surroundings expected below prove
            // the splash cleared the whole screen.
            fillScreen(1, 0, 0, 1);
            // Any count other than zero would do: it shows that the splash neither adds to the
            // counter nor resets it.
            drawCallCount = 5;
            splash->update(gl.get(), 0.5f);
            EXPECT_FLOAT_EQ(splash->currentAlpha(), curve.alphas[frame]);
            EXPECT_TRUE(objectsLive(*splash));
            EXPECT_EQ(drawCallCount, 5u) << "the splash is not counted as a draw call";
            EXPECT_GT(expectLogo(*splash, curve.alphas[frame], kCleared, kCleared), 1000);
            // `frame` counts from 0, hence the + 1. Called after the checks, so the finish first
            // shows in the next update.
            if (static_cast<int>(frame) + 1 == curve.finishAfterFrame) splash->finish();
        }
        // The update after the last drawn one ends the splash: objects released, screen untouched.
        const GLuint texture = splash->texture();
        fillScreen(1, 0, 0, 1);
        splash->update(gl.get(), 0.5f);
        EXPECT_EQ(splash->texture(), 0u);
        EXPECT_EQ(splash->program(), 0u);
        // The id was read before the last update. A `texture()` of 0 alone would not show that the
        // object itself was deleted.
        EXPECT_FALSE(glIsTexture(texture));
        EXPECT_EQ(pixel(200, 150), kGameRed);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SplashTest, EarlyFrameShowsTheLogoAtHoldAlphaAfterTheScreenCanvasBlit) {
    makeScreen(400, 300);
    StageMetrics::setCanvasWidth(400);
    StageMetrics::setCanvasHeight(300);
    const uint8_t red[] = {255, 0, 0, 255};
    // A single red texel stands for the game's canvas, so every pixel of a blitted frame is red.
    const GLuint canvas = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, canvas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->createDrawingBuffer(canvas);
    GLContextOwner game;
    gl->owner = &game;
    std::unique_ptr<LarchSplash> splash = makeSplash("1");

    // Frames of 0.4 s: the third is at 1.2 s, inside the hold.
    for (int frame = 1; frame <= 3; ++frame) {
        gl->drawn = true;
        gl->presentFrame();
        // Runs after `presentFrame`, so that the splash has the last word on the screen; in the
        // other order the blit would cover the logo.
        splash->update(gl.get(), 0.4f);
    }
    EXPECT_FLOAT_EQ(splash->currentAlpha(), 1.0f);
    // Centred: the blitted frame is cleared away and the logo shows at full alpha, although the
    // blit left face culling on.
    EXPECT_TRUE(gl->state()->capabilities[GLState::capabilityIndex(GL_CULL_FACE)]);
    EXPECT_GT(expectLogo(*splash, 1.0f, kCleared, kCleared), 1000);

    // The next blit still shows the game everywhere.
    gl->drawn = true;
    gl->presentFrame();
    // The centre held the logo and the corner was cleared, so both being red shows that the blit
    // reaches each of them.
    EXPECT_EQ(pixel(200, 150), kGameRed);
    EXPECT_EQ(pixel(0, 0), kGameRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &canvas);
}

TEST_F(SplashTest, WithoutBitZeroNothingIsDrawnOrMade) {
    makeScreen(64, 48);
    // The cast gives the list one element type, as nullptr and the literals differ. "2" has bit
    // one set without bit zero, which alone must not start the splash.
    for (const char* option : {static_cast<const char*>(nullptr), "0", "2"}) {
        SCOPED_TRACE(option ? option : "absent");
        // Drops what an earlier pass may have set, since `makeSplash` does not remove an option.
        Options::clear();
        std::unique_ptr<LarchSplash> splash = makeSplash(option);
        EXPECT_LT(splash->time(), 0.0f);
        fillScreen(1, 0, 0, 1);
        // Three seconds, enough for the whole curve of a splash that does run.
        for (int frame = 0; frame < 6; ++frame) splash->update(gl.get(), 0.5f);
        splash->finish();
        splash->update(gl.get(), 0.5f);
        EXPECT_EQ(splash->texture(), 0u);
        EXPECT_EQ(splash->program(), 0u);
        EXPECT_EQ(splash->vertexBuffer(), 0u);
        // The centre would show a logo, and the corner would show a clear.
        EXPECT_EQ(pixel(32, 24), kGameRed);
        EXPECT_EQ(pixel(0, 0), kGameRed);
    }
}

TEST_F(SplashTest, KeptObjectsShowTheCornerLogoAfterEachResume) {
    makeScreen(400, 300);
    // Bits zero and one together: the splash at the start, and its objects kept for the corner
    // logo.
    std::unique_ptr<LarchSplash> splash = makeSplash("3");
    splash->update(gl.get(), 0.5f);
    splash->finish();
    // With the update above that makes seven: six drawn frames, as in the first curve of the alpha
    // test, and the one that ends the splash.
    for (int frame = 0; frame < 6; ++frame) splash->update(gl.get(), 0.5f);
    // Ended, objects kept, the screen left alone.
    fillScreen(0, 0, 1, 1);
    splash->update(gl.get(), 0.5f);
    EXPECT_TRUE(objectsLive(*splash));
    // The logo's place is still blue, so keeping the objects does not mean going on drawing or
    // clearing.
    EXPECT_EQ(pixel(200, 150), kGameBlue);

    splash->resume();  // not paused: nothing happens
    splash->update(gl.get(), 0.25f);
    EXPECT_EQ(pixel(200, 150), kGameBlue);

    splash->pause();
    splash->resume();
    EXPECT_FALSE(splash->centered());
    // `x` and `y` are the quad's lower-left corner, and -1, -1 is that corner of the screen in
    // clip space.
    EXPECT_EQ(splash->quad().x, -1.0f);
    EXPECT_EQ(splash->quad().y, -1.0f);
    // Over the game's frame, not cleared, in the bottom-left corner, from 1 down to 0 in a second.
    for (float alpha : {0.75f, 0.5f, 0.25f, 0.0f}) {
        SCOPED_TRACE(alpha);
        fillScreen(0, 0, 1, 1);
        // Each step takes 0.25 off a full alpha, so the first frame after the resume is already at
        // 0.75.
        splash->update(gl.get(), 0.25f);
        EXPECT_FLOAT_EQ(splash->currentAlpha(), alpha);
        EXPECT_GT(expectLogo(*splash, alpha, kGameBlue, kGameBlue), 1000);
    }
    // Ended again: the game's frame is left as it is, the objects stay.
    fillScreen(0, 0, 1, 1);
    splash->update(gl.get(), 0.25f);
    // Alpha 0 asks for plain blue inside the quad as well as around it.
    EXPECT_GT(expectLogo(*splash, 0.0f, kGameBlue, kGameBlue), 1000);
    EXPECT_TRUE(objectsLive(*splash));
}

TEST_F(SplashTest, ResumeWithoutBitOneReleasesTheObjectsAndTheNextFrameMakesThemAgain) {
    makeScreen(400, 300);
    std::unique_ptr<LarchSplash> splash = makeSplash("1");
    splash->update(gl.get(), 0.5f);
    // Kept so that GL can be asked about the old object once the splash has forgotten its id.
    const GLuint texture = splash->texture();
    ASSERT_TRUE(objectsLive(*splash));
    splash->pause();
    splash->resume();
    // Released in `resume` itself, before any further update.
    EXPECT_EQ(splash->texture(), 0u);
    EXPECT_EQ(splash->program(), 0u);
    EXPECT_EQ(splash->vertexShader(), 0u);
    EXPECT_EQ(splash->fragmentShader(), 0u);
    EXPECT_EQ(splash->vertexBuffer(), 0u);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_TRUE(splash->centered());
    // The resume does not restart the clock: the splash is still centred, at the half second it
    // had reached.
    EXPECT_EQ(splash->time(), 0.5f);

    // Makes the objects anew and takes the time to 1 s, where the rise is complete, hence the full
    // alpha below.
    splash->update(gl.get(), 0.5f);
    EXPECT_TRUE(objectsLive(*splash));
    EXPECT_GT(expectLogo(*splash, 1.0f, kCleared, kCleared), 1000);
}

TEST_F(SplashTest, QuadIsCentredAndThirtyPercentOfTheShorterSideWithThePicturesAspect) {
    struct Case {
        int width, height;
        float quadWidth;
    };
    // Widths are in clip space, where the screen is 2 wide. 2048 x 1536: 0.3 * 1536 = 460.8
    // pixels, and 460.8 / 2048 * 2 = 0.45. 300 x 400: 90 pixels, and 90 / 300 * 2 = 0.6. The
    // second case is upright, so the shorter side is the width.
    for (const Case& c : {Case{2048, 1536, 0.45f}, Case{300, 400, 0.6f}}) {
        SCOPED_TRACE(c.width);
        makeScreen(c.width, c.height);
        std::unique_ptr<LarchSplash> splash = makeSplash("1");
        splash->update(gl.get(), 0.5f);
        EXPECT_FLOAT_EQ(splash->quad().width, c.quadWidth);
        // Equal aspect in pixels: quad pixel width over pixel height is the picture's.
        const float pixelWidth = splash->quad().width * static_cast<float>(c.width);
        const float pixelHeight = splash->quad().height * static_cast<float>(c.height);
        // Both sizes are twice the real pixels, as the quad is measured in clip space, and the
        // factor cancels in the ratio.
        EXPECT_NEAR(pixelWidth / pixelHeight, static_cast<float>(logoWidth) / static_cast<float>(logoHeight), 1e-4);
        // A quad centred on the origin starts at minus half its size.
        EXPECT_FLOAT_EQ(splash->quad().x, -0.5f * splash->quad().width);
        EXPECT_FLOAT_EQ(splash->quad().y, -0.5f * splash->quad().height);
        EXPECT_EQ(splash->imageWidth(), logoWidth);
        EXPECT_EQ(splash->imageHeight(), logoHeight);
        // Clip space spans two units.
        EXPECT_FLOAT_EQ(pixelWidth / 2, 0.3f * static_cast<float>(std::min(c.width, c.height)));
        // The splash goes first, while the context that holds its objects still exists; then the
        // context and the metrics, so that the next case starts with a fresh screen.
        splash.reset();
        gl.reset();
        StageMetrics::reset(nullptr);
    }
}

// A game's GL state, as WebGL would leave it, is the same in the record and in GL after a splash
// frame, and none of it hides the logo.
TEST_F(SplashTest, GameStateIsPutBackAndDoesNotHideTheLogo) {
    makeScreen(400, 300);
    const GLfloat data[8] = {};
    const GLuint attribBuffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, attribBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    // Size, stride and offset are unlike GL's defaults, so attributes merely reset would not pass
    // for restored ones.
    GLState::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(4));
    GLState::enableVertexAttribArray(0);
    GLState::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 8, reinterpret_cast<const void*>(0));
    const GLuint boundBuffer = GLState::genBuffer();
    // Bound after the pointers were set. An attribute remembers the buffer bound when its pointer
    // was given, so putting the state back takes both: `attribBuffer` behind the attributes and
    // this one as the current binding.
    GLState::bindBuffer(GL_ARRAY_BUFFER, boundBuffer);
    const GLuint gameProgram = glCreateProgram();
    const GLuint shaders[] = {
        DrawingBuffer::createShader(GL_VERTEX_SHADER, "attribute vec4 p; void main() { gl_Position = p; }"),
        DrawingBuffer::createShader(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }")};
    for (GLuint shader : shaders) glAttachShader(gameProgram, shader);
    glLinkProgram(gameProgram);
    GLState::useProgram(gameProgram);
    const GLuint unit0Texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, unit0Texture);
    // Leaves unit 2 active with a cube map, while unit 0 holds a 2D texture. A splash that
    // restores only the active unit would lose the one on unit 0.
    GLState::activeTexture(GL_TEXTURE2);
    const GLuint cube = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_CUBE_MAP, cube);
    const GLuint offscreen = GLState::genFramebuffer();
    // With an offscreen framebuffer and a small viewport left bound, the splash has to select the
    // screen and its full size itself.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, offscreen);
    GLState::viewport(1, 2, 30, 40);
    GLState::clearColor(0.25f, 0.5f, 0.75f, 1.0f);
    GLState::blendFunc(GL_SRC_ALPHA, GL_ZERO);
    GLState::enable(GL_CULL_FACE);
    // With culling on, this drops every triangle whichever way it faces, so the logo shows only if
    // the splash turns culling off.
    GLState::cullFace(GL_FRONT_AND_BACK);
    GLState::enable(GL_SCISSOR_TEST);
    // Would confine both the clear and the logo to a single pixel.
    GLState::scissor(0, 0, 1, 1);
    GLState::enable(GL_DEPTH_TEST);
    // Starts from a clean error flag, so an error found after the update comes from the splash.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const GLState& record = *gl->state();
    // The tuple holds copies, so `before` stays as it was while `record` goes on following the
    // live state.
    const auto captured = [&record] {
        return std::make_tuple(record.program, record.arrayBuffer, record.framebuffer, record.activeUnit,
                               record.textureTarget, record.texture, record.viewportBox, record.clearColorValue,
                               record.capabilities, record.blendSrcRGB, record.blendDstRGB, record.blendSrcAlpha,
                               record.blendDstAlpha);
    };
    const auto before = captured();
    // Only the first two attributes are kept; the checks on the splash's locations below make sure
    // it used no others.
    const std::vector<GLVertexAttrib> attribsBefore(record.vertexAttribs.begin(), record.vertexAttribs.begin() + 2);

    std::unique_ptr<LarchSplash> splash = makeSplash("1");
    // A single step of 1.5 s lands in the hold, where alpha is 1.
    splash->update(gl.get(), 1.5f);
    ASSERT_TRUE(objectsLive(*splash));
    EXPECT_LE(splash->positionLocation(), 1);
    EXPECT_LE(splash->coordLocation(), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Covers the record; the queries further down ask GL, since the two could disagree if a call
    // went past the record.
    EXPECT_TRUE(captured() == before);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const GLVertexAttrib& was = attribsBefore[i];
        const GLVertexAttrib& is = record.vertexAttribs[i];
        EXPECT_EQ(is.enabled, was.enabled);
        EXPECT_EQ(is.size, was.size);
        EXPECT_EQ(is.type, was.type);
        EXPECT_EQ(is.stride, was.stride);
        EXPECT_EQ(is.pointer, was.pointer);
        GLint value = 0;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
        EXPECT_EQ(static_cast<GLuint>(value), attribBuffer) << "the pointer reads from the game's buffer again";
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        // Attribute 0 was enabled and attribute 1 was not, so both directions are covered.
        EXPECT_EQ(value, was.enabled);
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
        EXPECT_EQ(value, was.size);
    }
    GLint value = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<GLuint>(value), gameProgram);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), boundBuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), offscreen);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &value);
    EXPECT_EQ(static_cast<GLuint>(value), cube);
    // A texture binding can be queried only on the active unit, so unit 0 is selected for the
    // query and unit 2 again after it.
    GLState::activeTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), unit0Texture);
    GLState::activeTexture(GL_TEXTURE2);
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{1, 2, 30, 40}));
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    // The game had set a blend function but left blending off, so both have to come back.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Drawn in full despite the scissor, culling and depth test the game left on.
    EXPECT_GT(expectLogo(*splash, 1.0f, kCleared, kCleared), 1000);

    // The splash gives up its objects first, then the test deletes the ones it made as the game.
    splash.reset();
    // The program is still in use, so GL only marks it now and frees it once it is no longer
    // current.
    glDeleteProgram(gameProgram);
    for (GLuint shader : shaders) glDeleteShader(shader);
    const GLuint buffers[] = {attribBuffer, boundBuffer};
    glDeleteBuffers(2, buffers);
    const GLuint textures[] = {unit0Texture, cube};
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &offscreen);
}

}  // namespace
}  // namespace larch::gltest
