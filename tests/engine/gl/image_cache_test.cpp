// The texture registry on real GL: uploads from images in every format, the guarded upload, and
// the low-memory drop to the 1×1 placeholder and re-decode from the source file, read back by
// drawing each texture into a framebuffer.
#include "engine/core/memory_usage.h"
#include "engine/core/native_context.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/image_system.h"
#include "platform/foundation/memory_info.h"
#include "platform/foundation/notification_center.h"
#include "platform/runloop/run_loop.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/image_test_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch {
namespace {

using imagetest::Bytes;

// RGBA colours in the order top left, top right, bottom left, bottom right. The last has an alpha
// of 128, so premultiplying and formats with few or no alpha bits give visibly different results.
const uint8_t kCacheColours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
// Differs from the first set in each quadrant, so pixels decoded from a rewritten file cannot be
// confused with the earlier picture.
const uint8_t kCacheOtherColours[4][4] = {{0, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {40, 80, 120, 255}};

// A WebGL texture record for the tests: a script object (so texture units can hold it) with the
// registry's part.
class CacheTestTexture : public ScriptObject, public CachedTexture {
public:
    // Chains to the tag of ScriptObject, naming it as the parent type.
    static inline const ScriptTypeTag kTypeTag{"CacheTestTexture", &ScriptObject::kTypeTag};
    // Generates the GL name at once, so a GL context has to be current when a record is made, and
    // again when the destructor deletes the name.
    CacheTestTexture() : ScriptObject(kTypeTag) { name = GLState::genTexture(); }
    ~CacheTestTexture() override { GLState::deleteTexture(name); }
};

// Sets up a context with GL and the image system, a registry under test and a small program for
// drawing textures. The tests upload through upload(), change the memory flag and read the result
// back through sample(). The fixture owns the texture records; the registry works with plain
// pointers to them.
class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = std::make_unique<NativeContext>();
        context->glContext = makeSystem<GLContext>();
        // A failed assertion leaves SetUp at this point with the later members still empty, which
        // is why TearDown tests its pointers.
        ASSERT_NE(context->glContext->eglContext(), nullptr);
        context->imageSystem = makeSystem<ImageSystem>();
        cache = std::make_unique<ImageCache>();
        // The registry reads its time from clockMicros, so time stands still unless a test moves
        // it and the budget of a pass does not depend on the speed of the machine.
        cache->setClock([this] { return clockMicros; });
        buildDrawing();
    }
    void TearDown() override {
        // The registry goes first, as it holds plain pointers to the records released below.
        cache.reset();
        if (context && context->glContext) {
            glDeleteProgram(program);
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
        }
        // The unit slots let go before the GL context goes, so every texture is deleted in it.
        if (GLState::current)
            for (auto& texture : textures) GLState::current->forgetTexture(texture.get());
        // The record destructors call GL to delete their names, so this has to happen before the
        // context is reset.
        textures.clear();
        context.reset();
    }

    GLuint compile(GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        // An EXPECT is needed here because the fatal ASSERT macros work only in functions that
        // return void.
        EXPECT_TRUE(ok) << GLState::getShaderInfoLog(shader);
        return shader;
    }

    // A full-target quad that samples the texture bound on unit 0 at texel centres.
    void buildDrawing() {
        // Maps clip coordinates -1..1 to texture coordinates 0..1. On a target 4 pixels wide, the
        // centre of pixel 0 gets 0.125, the centre of texel 0 in a picture 4 wide.
        const GLuint vs = compile(GL_VERTEX_SHADER,
                                  "attribute vec2 p; varying vec2 uv;"
                                  "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }");
        const GLuint fs = compile(GL_FRAGMENT_SHADER,
                                  "precision mediump float; varying vec2 uv; uniform sampler2D t;"
                                  "void main() { gl_FragColor = texture2D(t, uv); }");
        // The sampler uniform is left unset: after linking it is 0, which means texture unit 0.
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Fixes the attribute at 0 before the link, since sample() sets up attribute 0 without
        // asking for a location.
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
        // Two triangles that share the diagonal from corner 0 to corner 2 and together fill the
        // target.
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        vertexBuffer = GLState::genBuffer();
        GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        GLState::bufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        indexBuffer = GLState::genBuffer();
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    }

    // A registered texture record.
    CacheTestTexture* newTexture() {
        // The fixture keeps the reference and hands out a plain pointer. That pointer stays valid
        // until TearDown even if the vector grows, because only the references move.
        textures.push_back(makeScriptObject<CacheTestTexture>());
        cache->registerTexture(textures.back().get());
        return textures.back().get();
    }

    // WebGL bindTexture: GL, the state record's unit slot and the registry.
    void bind(CacheTestTexture* texture) {
        // Null unbinds in all three places. They have to agree: GL decides what is sampled, the
        // slot keeps the record alive, and the registry looks up its bound record for uploads and
        // draw stamps.
        GLState::bindTexture(GL_TEXTURE_2D, texture ? texture->name : 0);
        GLState::current->setUnitTexture(GL_TEXTURE_2D, texture);
        cache->setBoundTexture(texture);
    }

    // Leaves the texture bound. The upload call takes no texture argument and works on the
    // registry's bound record, so bind() has to come first.
    void upload(CacheTestTexture* texture, const Image* image, GLenum format = GL_RGBA,
                GLenum type = GL_UNSIGNED_BYTE, bool premultiply = false, bool flip = false) {
        bind(texture);
        cache->texImage2DFromImage(GL_TEXTURE_2D, 0, format, type, image, premultiply, flip);
        // GL's default minifying filter expects mipmaps, and a texture without them would sample
        // as black. GL_NEAREST also returns texels unmixed, which allows exact comparisons.
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Draws the texture into a fresh width × height RGBA target; with `throughCache` the draw goes
    // through the registry's hook (and counts as a use). Rows come back in texture order.
    Bytes sample(CacheTestTexture* texture, int width, int height, bool throughCache = false) {
        // The target is created with direct GL calls, so neither the state record nor the registry
        // learns of it.
        GLuint target = 0, framebuffer = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLState::viewport(0, 0, width, height);
        // Half grey differs from transparent black, so a result of zeros, as expected for a
        // placeholder, shows that the texture was really drawn.
        GLState::clearColor(0.5f, 0.5f, 0.5f, 0.5f);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        GLState::useProgram(program);
        GLState::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        GLState::enableVertexAttribArray(0);
        // Has to follow the setup of the target, which left the target itself bound on this unit;
        // sampling it while drawing into it would give undefined results.
        bind(texture);
        // A draw through the registry marks the bound record as used, which protects it from the
        // next drop. The direct draw lets a test look at pixels without that effect.
        if (throughCache)
            cache->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        else
            GLState::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        Bytes pixels(static_cast<size_t>(width) * height * 4);
        // Reading starts at the bottom row, and the quad puts texture coordinate 0 there, so the
        // first row returned is the first row uploaded.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The texture under test stays bound on the unit; just the framebuffer and the target are
        // taken down.
        GLState::bindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        return pixels;
    }

    static Bytes at(const Bytes& pixels, int width, int x, int y) {
        // Four bytes per pixel, rows without padding: in a picture 4 wide, (3, 0) starts at byte
        // 12 and (3, 3) at byte 60.
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return Bytes(pixels.begin() + static_cast<std::ptrdiff_t>(i), pixels.begin() + static_cast<std::ptrdiff_t>(i + 4));
    }
    static void expectNear(const Bytes& actual, const Bytes& expected, int tolerance, const std::string& where) {
        // Stops before the loop if the sizes differ, since the loop indexes both arrays by the
        // length of the first.
        ASSERT_EQ(actual.size(), expected.size()) << where;
        for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " [" << i << "]";
    }
    // Checks the four quadrant colours of a sampled 4×4 picture.
    static void expectQuadrants(const Bytes& pixels, const uint8_t (&colours)[4][4], const std::string& where) {
        // The outer corners of the 4×4 picture, one in each 2×2 quadrant, in the same order as the
        // colour tables.
        const int points[4][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
        for (int i = 0; i < 4; ++i)
            expectNear(at(pixels, 4, points[i][0], points[i][1]), Bytes(colours[i], colours[i] + 4), 0,
                       where + " quadrant " + std::to_string(i));
    }

    // An image loaded synchronously from a picture written to `path`.
    NativeRef<Image> fileImage(const std::string& path, const uint8_t (&colours)[4][4]) {
        // Loading from a path is what makes a texture droppable later, because the picture can be
        // read again from there. Calling writeFile again with the same path changes what a restore
        // will find.
        imagetest::writeFile(path, imagetest::writePng(imagetest::quadrants(4, 4, 4, colours), 4, 4, 4));
        NativeRef<Image> image = makeScriptObject<Image>();
        EXPECT_TRUE(image->loadFromFile(path));
        return image;
    }

    std::unique_ptr<NativeContext> context;
    std::unique_ptr<ImageCache> cache;
    // Owning references to the records. The registry does not keep them alive, and a unit slot may
    // hold a further reference.
    std::vector<NativeRef<CacheTestTexture>> textures;
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0;
    // Time in microseconds as the registry sees it.
    int64_t clockMicros = 0;
    testing::TempFolder folder{"image"};
};

// Follows three textures through a memory warning: one from a file and not drawn, one from a file
// and drawn through the registry, and one from memory. Only the first may lose its pixels, since
// the second is in use and the third has no file to come back from.
TEST_F(ImageCacheTest, MemoryWarningDropsAnUndrawnFileTextureAndItComesBackFromItsFile) {
    const std::string path = (folder.path() / "drop.png").string();
    NativeRef<Image> fromFile = fileImage(path, kCacheColours);
    NativeRef<Image> drawnFile = fileImage((folder.path() / "kept.png").string(), kCacheColours);
    NativeRef<Image> inMemory = makeScriptObject<Image>();
    ASSERT_TRUE(inMemory->loadFromMemory(imagetest::writePng(imagetest::quadrants(4, 4, 4, kCacheColours), 4, 4, 4)));

    CacheTestTexture* dropped = newTexture();
    CacheTestTexture* drawn = newTexture();
    CacheTestTexture* memory = newTexture();
    upload(dropped, fromFile.get());
    upload(drawn, drawnFile.get());
    upload(memory, inMemory.get());
    EXPECT_TRUE(dropped->droppable);
    EXPECT_EQ(dropped->sourcePath, path);
    EXPECT_EQ(dropped->width, 4);
    EXPECT_FALSE(memory->droppable);
    // Sampled without the registry's hook, so this texture still counts as undrawn when the
    // warning comes. The next line uses the hook and so protects its own texture.
    expectQuadrants(sample(dropped, 4, 4), kCacheColours, "uploaded");
    expectQuadrants(sample(drawn, 4, 4, true), kCacheColours, "drawn through the hook");

    // The device's memory warning, as the frame loop hands it on.
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::NotificationCenter center(loop);
    // The usage figure alone does not make memory low: the first frame() reports false at 900, and
    // the flag turns true after a warning has been raised as well.
    double used = 900;
    MemoryUsageInfo memoryInfo([] { return 1000.0; }, [&used] { return used; });
    memoryInfo.init(&center);
    // Delivers waiting notifications first and then passes on the flag, so a warning raised before
    // the call takes effect within the same frame.
    auto frame = [&] {
        loop.runUntilIdle();
        cache->setLowMemory(memoryInfo.lowMemory());
    };
    frame();
    EXPECT_FALSE(cache->lowMemory());

    bind(drawn);  // what the active unit holds before the pass
    ASSERT_TRUE(platform::raiseMemoryWarning(center));
    frame();
    EXPECT_TRUE(cache->lowMemory());
    // Two separate flags: dropped says the texture has been chosen to go, placeholder that its GL
    // image has really been replaced. They can differ while a texture waits in the queue.
    EXPECT_TRUE(dropped->placeholder);
    EXPECT_TRUE(dropped->dropped);
    EXPECT_FALSE(drawn->placeholder);
    EXPECT_FALSE(memory->placeholder);
    GLint boundAfter = 0;
    // The pass binds the textures it uploads to, so afterwards it has to put back what the active
    // unit held; GL is asked directly.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
    EXPECT_EQ(static_cast<GLuint>(boundAfter), drawn->name);
    // One transparent black texel stands in for the picture; the others keep theirs.
    const Bytes placeholder = sample(dropped, 4, 4);
    // The placeholder is a single texel, so all 16 pixels must show it.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(placeholder, 4, x, y), (Bytes{0, 0, 0, 0})) << x << "," << y;
    expectQuadrants(sample(drawn, 4, 4), kCacheColours, "drawn texture kept");
    expectQuadrants(sample(memory, 4, 4), kCacheColours, "memory texture kept");

    // Drawn again: queued, and back at the next frame, memory still low. The file changes
    // meanwhile, so the restored pixels can only come from decoding it again.
    sample(dropped, 4, 4, true);
    // The draw takes back the drop and queues the texture, but the upload itself waits for the
    // next pass.
    EXPECT_TRUE(dropped->queued);
    EXPECT_FALSE(dropped->dropped);
    // Writes a different picture to the same path while the texture is still waiting.
    imagetest::writeFile(path, imagetest::writePng(imagetest::quadrants(4, 4, 4, kCacheOtherColours), 4, 4, 4));
    frame();  // still low: no drop pass, the queue goes on
    EXPECT_FALSE(dropped->placeholder);
    // Lower usage lets the flag fall to false. The next warning is then a new change to true and
    // starts another drop pass.
    used = 100;
    frame();
    EXPECT_FALSE(cache->lowMemory());
    used = 900;
    ASSERT_TRUE(platform::raiseMemoryWarning(center));
    frame();
    // The draw that brought the texture back also counts as a use, so this second drop pass leaves
    // it alone.
    EXPECT_FALSE(dropped->placeholder);
    EXPECT_FALSE(dropped->queued);
    expectQuadrants(sample(dropped, 4, 4), kCacheOtherColours, "decoded again from its file");
}

TEST_F(ImageCacheTest, PassesRunOnlyWhenTheFlagTurnsTrue) {
    NativeRef<Image> image = fileImage((folder.path() / "a.png").string(), kCacheColours);
    CacheTestTexture* texture = newTexture();
    upload(texture, image.get());
    // The flag starts out false, so this is a change and starts a drop pass. The texture has been
    // uploaded but not drawn, so it goes.
    cache->setLowMemory(true);
    ASSERT_TRUE(texture->placeholder);
    sample(texture, 4, 4, true);  // queued to come back
    cache->setLowMemory(true);    // no change: no drop pass, but the queue goes on
    EXPECT_FALSE(texture->placeholder);
    expectQuadrants(sample(texture, 4, 4), kCacheColours, "restored");
    cache->setLowMemory(false);  // only recorded
    cache->setLowMemory(true);   // drawn since: kept
    EXPECT_FALSE(texture->placeholder);

    // Drawn since its upload (through the hook), it stays; drawn only with drawArrays, it goes.
    CacheTestTexture* arrays = newTexture();
    upload(arrays, image.get());
    bind(arrays);
    // This wrapper goes straight to GL and leaves no stamp in the registry, so the texture still
    // counts as undrawn.
    GLState::drawArrays(GL_TRIANGLES, 0, 3);
    // The flag is still true from above; it has to fall before it can turn true again and start a
    // pass.
    cache->setLowMemory(false);
    cache->setLowMemory(true);
    EXPECT_TRUE(arrays->placeholder);
    EXPECT_FALSE(texture->placeholder);
}

// Shows that a pass checks its time budget between uploads, so it makes at least one upload even
// when it starts late, and that the rest of the queue is kept for the next pass.
TEST_F(ImageCacheTest, RestorePassStopsOnceItsBudgetIsSpent) {
    NativeRef<Image> image = fileImage((folder.path() / "b.png").string(), kCacheColours);
    std::vector<CacheTestTexture*> list;
    for (int i = 0; i < 3; ++i) {
        list.push_back(newTexture());
        upload(list.back(), image.get());
    }
    // Starting long after the previous pass: exactly one placeholder upload.
    clockMicros += 20000;
    cache->setLowMemory(true);
    EXPECT_TRUE(list[0]->placeholder);
    // This one is chosen but still waiting, so it keeps its old pixels. Of three textures one was
    // handled, which leaves two in the queue.
    EXPECT_FALSE(list[1]->placeholder);
    EXPECT_TRUE(list[1]->dropped);
    EXPECT_EQ(cache->restoreQueue().size(), 2u);
    // Within the budget the rest goes in one pass.
    cache->setLowMemory(false);
    // The clock has not moved since the previous pass, so the budget is untouched and both waiting
    // textures are handled.
    cache->setLowMemory(true);
    EXPECT_TRUE(list[1]->placeholder);
    EXPECT_TRUE(list[2]->placeholder);
    EXPECT_TRUE(cache->restoreQueue().empty());
}

TEST_F(ImageCacheTest, FormatsTypesAndFlagsReachTheTexture) {
    NativeRef<Image> image = fileImage((folder.path() / "c.png").string(), kCacheColours);
    // Expected values are the sampled corners (0, 0), red in the source, and (3, 3), white with
    // alpha 128. Premultiplying gives 255 * 128 / 255 = 128. Flipping brings the blue and green
    // quadrants to these corners. Formats without alpha sample as 255. With 4 bits the alpha 128
    // becomes 8, read back as 8 * 17 = 136; with 1 bit it becomes 1, read back as 255.
    const struct {
        const char* name;
        GLenum format;
        GLenum type;
        bool premultiply;
        bool flip;
        int tolerance;
        Bytes topLeft, bottomRight;
    } cases[] = {
        {"rgba", GL_RGBA, GL_UNSIGNED_BYTE, false, false, 0, {255, 0, 0, 255}, {255, 255, 255, 128}},
        {"premultiplied", GL_RGBA, GL_UNSIGNED_BYTE, true, false, 0, {255, 0, 0, 255}, {128, 128, 128, 128}},
        {"flipped", GL_RGBA, GL_UNSIGNED_BYTE, false, true, 0, {0, 0, 255, 255}, {0, 255, 0, 255}},
        {"rgb", GL_RGB, GL_UNSIGNED_BYTE, false, false, 0, {255, 0, 0, 255}, {255, 255, 255, 255}},
        {"565", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, 0, {255, 0, 0, 255}, {255, 255, 255, 255}},
        {"4444", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false, false, 0, {255, 0, 0, 255}, {255, 255, 255, 136}},
        {"5551", GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, false, false, 0, {255, 0, 0, 255}, {255, 255, 255, 255}},
        // One-channel formats take the picture's red and alpha, as a browser's, not a grey of its colours.
        {"luminance", GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, 0, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {"luminance alpha", GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false, 0, {255, 255, 255, 255},
         {255, 255, 255, 128}},
        {"alpha", GL_ALPHA, GL_UNSIGNED_BYTE, false, false, 0, {0, 0, 0, 255}, {0, 0, 0, 128}},
    };
    for (const auto& c : cases) {
        CacheTestTexture* texture = newTexture();
        upload(texture, image.get(), c.format, c.type, c.premultiply, c.flip);
        // Checked before sampling, so a combination that GL refuses is reported under its own name
        // and not just as wrong pixels.
        EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        const Bytes pixels = sample(texture, 4, 4);
        expectNear(at(pixels, 4, 0, 0), c.topLeft, c.tolerance, std::string(c.name) + " top-left");
        expectNear(at(pixels, 4, 3, 3), c.bottomRight, c.tolerance, std::string(c.name) + " bottom-right");
        // Besides the pixels, the record has to hold the format, type and flags that the upload
        // was given.
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->type, c.type);
        EXPECT_EQ(texture->flipY, c.flip);
        EXPECT_EQ(texture->premultiplyAlpha, c.premultiply);
    }
}

TEST_F(ImageCacheTest, GuardedUploadSwitchesAlignmentOnlyForNonRgbaData) {
    // Three grey texels per row: rows of 3 bytes would be misread with an alignment of 4.
    const Bytes grey{10, 20, 30, 40, 50, 60};
    CacheTestTexture* texture = newTexture();
    bind(texture);
    // The log starts after bind(), so it covers the upload alone.
    gltest::startCallLog();
    ImageCache::texImage2D(context->glContext.get(), GL_TEXTURE_2D, 0, GL_LUMINANCE, 3, 2, 0, GL_LUMINANCE,
                           GL_UNSIGNED_BYTE, grey.data());
    std::vector<std::string> calls = gltest::stopCallLog();
    // The whole list is compared: the alignment goes to 1 before the upload and back to 4 after
    // it, with no further logged call.
    EXPECT_EQ(calls, (std::vector<std::string>{gltest::glCall("glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}),
                                               gltest::glCall("glPixelStorei", {GL_UNPACK_ALIGNMENT, 4})}));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const Bytes pixels = sample(texture, 3, 2);
    // The second row begins at byte 3, with the value 40. With an alignment of 4 GL would start it
    // at byte 4 and read 50 here.
    EXPECT_EQ(at(pixels, 3, 0, 1), (Bytes{40, 40, 40, 255}));
    EXPECT_EQ(at(pixels, 3, 2, 1), (Bytes{60, 60, 60, 255}));

    // Rows of 2 * 4 = 8 bytes already fit an alignment of 4, so no switch is needed and the log
    // stays empty.
    const Bytes rgba(4 * 4, 7);
    gltest::startCallLog();
    ImageCache::texImage2D(context->glContext.get(), GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           rgba.data());
    EXPECT_TRUE(gltest::stopCallLog().empty());
}

TEST_F(ImageCacheTest, OversizedUploadIsLoggedAndStillMade) {
    testing::LogCapture log(LOG_WARNING);
    CacheTestTexture* texture = newTexture();
    bind(texture);
    const int maximum = context->glContext->maxTextureSize;
    ASSERT_GT(maximum, 0);
    // Empties GL's error flags first, so that the error read at the end can only come from this
    // upload.
    while (GLState::getError() != GL_NO_ERROR) {
    }
    // The width is twice the limit. Null data asks GL for storage without reading any pixels, so
    // no large buffer is needed.
    ImageCache::texImage2D(context->glContext.get(), GL_TEXTURE_2D, 0, GL_RGBA, maximum * 2, 1, 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, nullptr);
    EXPECT_TRUE(log.has("WARNING", "The size of textrue(" + std::to_string(maximum * 2) +
                                       ",1) exceeds the limitted size(" + std::to_string(maximum) + ") of this device."));
    // GL saw the call and refused the size.
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

TEST_F(ImageCacheTest, UploadWithoutABoundTextureOnlyWarns) {
    testing::LogCapture log(LOG_WARNING);
    NativeRef<Image> image = fileImage((folder.path() / "d.png").string(), kCacheColours);
    CacheTestTexture* texture = newTexture();
    bind(texture);
    // Clears the registry's binding alone; GL and the unit slot still hold the texture. The upload
    // has to go by the registry's record and stop there.
    cache->setBoundTexture(nullptr);
    cache->texImage2DFromImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.get(), false, false);
    EXPECT_TRUE(log.has("WARNING", "texImage2DFromImage: no texture bound"));
    // A width of -1 marks a record that has had no upload, so the refused call left it unchanged.
    EXPECT_EQ(texture->width, -1);
    EXPECT_FALSE(texture->droppable);
    // A count of 0 draws nothing; the call checks that the hook copes with having no bound record.
    cache->drawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);  // no bound record to stamp
}

TEST_F(ImageCacheTest, UnregisteringForgetsTheListTheQueueAndTheBinding) {
    NativeRef<Image> image = fileImage((folder.path() / "e.png").string(), kCacheColours);
    CacheTestTexture* first = newTexture();
    CacheTestTexture* second = newTexture();
    upload(first, image.get());
    upload(second, image.get());
    // Marks and queues both textures, as neither was drawn through the hook, but uploads nothing
    // yet. This leaves time to unregister one while it waits.
    cache->dropTextures();
    ASSERT_EQ(cache->restoreQueue().size(), 2u);
    cache->setBoundTexture(first);
    // Has to remove the record from all three places, since a pointer left in any of them could be
    // followed after the record is gone.
    cache->unregisterTexture(first);
    EXPECT_EQ(cache->textures(), (std::vector<CachedTexture*>{second}));
    EXPECT_EQ(cache->restoreQueue().size(), 1u);
    EXPECT_EQ(cache->boundTexture(), nullptr);
    // Works through what is left in the queue: the second texture gets its placeholder, and the
    // first keeps its pixels although it had been chosen.
    cache->restoreTextures();
    EXPECT_FALSE(first->placeholder);
    EXPECT_TRUE(second->placeholder);

    // A memory-held picture is never dropped.
    NativeRef<Image> held = makeScriptObject<Image>();
    ASSERT_TRUE(held->loadFromMemory(imagetest::writePng(imagetest::quadrants(4, 4, 4, kCacheColours), 4, 4, 4)));
    CacheTestTexture* memory = newTexture();
    upload(memory, held.get());
    // A change from false to true, so a drop pass really runs. The new texture is undrawn, and
    // what spares it is that it has no source file.
    cache->setLowMemory(true);
    EXPECT_FALSE(memory->dropped);
    EXPECT_FALSE(memory->placeholder);
}

TEST_F(ImageCacheTest, PicturesWiderThanTheMaximumTextureSizeFailToLoad) {
    testing::LogCapture log;
    const int maximum = context->glContext->maxTextureSize;
    ASSERT_GT(maximum, 0);
    // The image limits have to follow the limit of the GL context, so that a picture no texture
    // could hold is refused at load time.
    EXPECT_EQ(Image::currentLimits().maxSide, maximum);
    // One row: far below the pixel cap, one pixel wider than a texture may be.
    const Bytes wide = imagetest::PngFile().header(maximum + 1, 1, 8, 6).data({0, 1, 2, 3, 4}).end();
    NativeRef<Image> image = makeScriptObject<Image>();
    // The header gives a width one above the limit, and the load has to fail because of it.
    EXPECT_FALSE(image->loadFromMemory(wide));
    EXPECT_EQ(image->width(), 0);
    // Checking the message shows that the size was the reason and not the tiny data block. With a
    // limit of 4096 it would name 4097x1.
    EXPECT_TRUE(log.has("ERROR", "Could not load image picture of " + std::to_string(maximum + 1) +
                                     "x1 over the size limit"));
}

}  // namespace
}  // namespace larch
