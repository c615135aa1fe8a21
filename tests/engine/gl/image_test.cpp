// Native images: ids and the image system, headers and formats, and the asynchronous loads whose
// "onload"/"onerror" reach script on the main thread through the completion pump.
#include "engine/core/base64.h"
#include "engine/core/options.h"
#include "engine/gl/image.h"
#include "engine/gl/image_system.h"
#include "engine/services/fs/file_system.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/gl/image_test_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace larch {
namespace {

using imagetest::Bytes;

// Each row is R, G, B, A with alpha 255, so the four colours are opaque and differ only in their
// colour channels.
const uint8_t kImageTestColours[4][4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// The same width, height and component count go to both calls, because the raw pixel buffer has to
// match the size that the PNG header declares.
Bytes imageTestPng(int width, int height, int components) {
    return imagetest::writePng(imagetest::quadrants(width, height, components, kImageTestColours), width, height,
                               components);
}

// The comma ends the header and the payload follows it. The "cut" case further down shows that a
// text stopping before the comma loads nothing.
std::string imageTestDataUrl(const Bytes& file) { return "data:image/png;base64," + Base64::encode(file); }

// An image whose script wrapper is of a small test class, so that scripts can set its handlers.
class ScriptedTestImage : public Image {
public:
    // Passes this class's own script class, so the wrapper accepts the "onload" and "onerror"
    // functions that the load tests assign to it.
    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass(), this); }
    // The function-local static is built on the first call and shared by every later wrapper, so
    // all test images have one script class.
    static JSClassRef scriptClass() {
        static JSClassRef cls = jsc::makeClass({"TestImage"});
        return cls;
    }
};

// Sets up a context and an image system but starts no script engine. The tests built on it call
// Image directly and pump nothing.
class ImageSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = std::make_unique<NativeContext>();
        // The system has to be in place before a test makes its first image, since the tests look
        // images up by id straight after construction.
        context->imageSystem = makeSystem<ImageSystem>();
        // Borrowed from the context, which keeps ownership. The pointer is usable only while
        // context->imageSystem is set, so a test that resets the system must not touch it
        // afterwards.
        images = context->imageSystem.get();
    }
    // Image references local to a test body are released before this runs, so those images leave
    // the table while the system still exists.
    void TearDown() override { context.reset(); }
    std::unique_ptr<NativeContext> context;
    ImageSystem* images = nullptr;
};

TEST_F(ImageSystemTest, IdsCountUpAndImagesAreFoundUntilDisposed) {
    // Installed before the first image is made, so that it also catches the error from the second
    // dispose() further down.
    testing::LogCapture log(LOG_DEBUG);
    NativeRef<Image> first = makeScriptObject<Image>();
    NativeRef<Image> second = makeScriptObject<Image>();
    // Only a lower bound is checked for the first id. Later ids are compared with it rather than
    // with fixed numbers, so the test holds wherever the counter starts.
    EXPECT_GE(first->imageId(), 1u);
    EXPECT_EQ(second->imageId(), first->imageId() + 1);
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(first->canvasTexture(), -1);
    EXPECT_FALSE(first->complete());
    EXPECT_EQ(images->findImage(first->imageId()), first.get());
    EXPECT_EQ(images->findImage(second->imageId()), second.get());
    EXPECT_EQ(ImageSystem::current(), images);

    const Bytes png = imageTestPng(4, 2, 3);
    ASSERT_TRUE(first->loadFromMemory(png));
    EXPECT_EQ(first->width(), 4);
    first->dispose();
    // dispose() clears the picture but not the object: the reference still held here keeps it
    // readable, which the getters below rely on.
    EXPECT_EQ(first->width(), 0);
    EXPECT_EQ(first->height(), 0);
    EXPECT_EQ(first->format(), 0);
    EXPECT_EQ(first->getDataLength(), 0u);
    EXPECT_EQ(first->getSourceKind(), Image::kSourceMemory);  // kept, as are the id and the flags
    EXPECT_EQ(images->findImage(first->imageId()), nullptr);
    // Two images were registered and one was disposed, so only the second is left in the table.
    EXPECT_EQ(images->size(), 1u);

    // Disposing frees no id.
    NativeRef<Image> third = makeScriptObject<Image>();
    // With ids 1 and 2 handed out, the third image gets 3 even though 1 is no longer in the table.
    // An old id therefore cannot come to mean a newer image.
    EXPECT_EQ(third->imageId(), second->imageId() + 1);

    // A second removal is reported and otherwise harmless.
    char address[32];
    // The expected message ends in the image's address, and the text of "%p" differs between
    // platforms, so it is formatted here the same way instead of being spelled out.
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(first.get()));
    first->dispose();
    EXPECT_TRUE(log.has("ERROR", std::string("Deleting image FAILED! Image object img is not in the cache. img:") + address));

    // Destruction takes the image out of the table.
    const uint32_t secondId = second->imageId();
    // Assigning an empty reference lets go of the image without a dispose() call, so the lookup
    // below tests removal by destruction alone.
    second = {};
    EXPECT_EQ(images->findImage(secondId), nullptr);
}

TEST_F(ImageSystemTest, WithoutAnImageSystemNothingIsRegistered) {
    // Reset before the image is made, so that neither its construction nor its dispose() finds a
    // system to register with.
    context->imageSystem.reset();
    testing::LogCapture log(LOG_DEBUG);
    NativeRef<Image> image = makeScriptObject<Image>();
    EXPECT_EQ(ImageSystem::current(), nullptr);
    image->dispose();
    // Disposing an image that was never in a table has to stay silent; the error is kept for a
    // system that exists but does not hold the image.
    EXPECT_FALSE(log.has("ERROR", "Deleting image"));
}

TEST_F(ImageSystemTest, HeadersSetTheFormatTable) {
    // Pairs each channel count with the engine's own format and the GL enum. The loop expects that
    // one enum as both internal format and format.
    const struct {
        int components;
        int format;
        GLenum gl;
    } cases[] = {{4, Image::kFormatRGBA, GL_RGBA},
                 {3, Image::kFormatRGB, GL_RGB},
                 {1, Image::kFormatLuminance, GL_LUMINANCE},
                 {2, Image::kFormatLuminanceAlpha, GL_LUMINANCE_ALPHA}};
    for (const auto& c : cases) {
        NativeRef<Image> image = makeScriptObject<Image>();
        // The picture is 3 by 5 rather than square, so that swapped width and height would show.
        ASSERT_TRUE(image->loadFromMemory(imageTestPng(3, 5, c.components))) << c.components;
        EXPECT_EQ(image->width(), 3);
        EXPECT_EQ(image->height(), 5);
        EXPECT_EQ(image->components(), c.components);
        EXPECT_EQ(image->format(), c.format);
        EXPECT_EQ(image->getGLInternalFormat(), c.gl);
        EXPECT_EQ(image->getGLFormat(), c.gl);
        EXPECT_EQ(image->getGLType(), static_cast<GLenum>(GL_UNSIGNED_BYTE));
        EXPECT_FALSE(image->isCompressed());
    }
    // An image that has loaded nothing has no GL format. The three getters then answer 1281, which
    // callers must not pass on as a format or type.
    NativeRef<Image> empty = makeScriptObject<Image>();
    EXPECT_EQ(empty->getGLInternalFormat(), 1281u);
    EXPECT_EQ(empty->getGLFormat(), 1281u);
    EXPECT_EQ(empty->getGLType(), 1281u);
}

TEST_F(ImageSystemTest, SetInfoKeepsTheFirstPictureAndRefusesFiveChannels) {
    NativeRef<Image> image = makeScriptObject<Image>();
    // Three bytes are far too few for the 2x2 picture claimed below, yet setInfo() accepts them:
    // it records what it is told and does not decode.
    const Bytes bytes{1, 2, 3};
    // The refusal leaves the image untouched. Its width stays 0, and the valid call that follows
    // still counts as the first picture.
    EXPECT_FALSE(image->setInfo(bytes, 2, 2, 5));
    EXPECT_EQ(image->width(), 0);
    ASSERT_TRUE(image->setInfo(bytes, 2, 2, 3));
    EXPECT_EQ(image->format(), Image::kFormatRGB);
    // Four channels would be acceptable, so this refusal comes from the picture already held, and
    // the width stays 2 instead of becoming 9.
    EXPECT_FALSE(image->setInfo(bytes, 9, 9, 4));
    EXPECT_EQ(image->width(), 2);

    NativeRef<Image> twice = makeScriptObject<Image>();
    ASSERT_TRUE(twice->loadFromMemory(imageTestPng(4, 4, 4)));
    const size_t firstLength = twice->getDataLength();
    // Unlike setInfo(), a second loadFromMemory() reports success although its picture is dropped:
    // after 8x2 with 3 channels, the image is still 4x4 with 4 channels and keeps its first bytes.
    EXPECT_TRUE(twice->loadFromMemory(imageTestPng(8, 2, 3)));
    EXPECT_EQ(twice->width(), 4);
    EXPECT_EQ(twice->components(), 4);
    EXPECT_EQ(twice->getDataLength(), firstLength);
}

TEST_F(ImageSystemTest, FileSourcesKeepThePathAndNoBytes) {
    testing::TempFolder folder{"image"};
    const std::string path = (folder.path() / "pic.png").string();
    imagetest::writeFile(path, imageTestPng(6, 3, 2));
    NativeRef<Image> image = makeScriptObject<Image>();
    ASSERT_TRUE(image->loadFromFile(path));
    EXPECT_EQ(image->getSourceKind(), Image::kSourceFile);
    EXPECT_STREQ(image->getSourcePath(), path.c_str());
    // A file source holds only the path, so code that needs the encoded bytes has to check the
    // source kind before using getData().
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->width(), 6);
    EXPECT_EQ(image->format(), Image::kFormatLuminanceAlpha);

    testing::LogCapture log(LOG_DEBUG);
    NativeRef<Image> missing = makeScriptObject<Image>();
    EXPECT_FALSE(missing->loadFromFile((folder.path() / "none.png").string()));
    // The path is kept only for a load that succeeded, so a failed one leaves the image without a
    // source path.
    EXPECT_EQ(missing->getSourcePath(), nullptr);
    EXPECT_TRUE(log.has("ERROR", "Could not load image "));
}

// A script engine with an image system; images get wrappers whose handlers count the events.
class ImageLoadTest : public testing::ScriptFixture {
protected:
    // The order matters: the engine must be started before the image system is attached and before
    // any script is evaluated, and the "events" array must exist before a handler pushes to it.
    void SetUp() override {
        ScriptFixture::SetUp();
        Logger::setLevel(LOG_DEBUG);
        start();
        context->imageSystem = makeSystem<ImageSystem>();
        images = context->imageSystem.get();
        eval("var events = [];");
        // Script cannot tell which thread it runs on, so the handlers call this native function,
        // which records the id of the calling thread.
        defineGlobalFunction("noteThread", [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                                              JSValueRef*) -> JSValueRef {
            eventThreads().push_back(std::this_thread::get_id());
            return JSValueMakeUndefined(ctx);
        });
        // The list is static and outlives a single test, so entries left by an earlier test are
        // dropped here.
        eventThreads().clear();
    }
    void TearDown() override {
        // The pointer is only borrowed, so it is cleared before the base fixture takes down what
        // it points into.
        images = nullptr;
        ScriptFixture::TearDown();
    }

    // Static because the "noteThread" callback is a lambda without captures, passed as a plain
    // function, and so has no fixture object to reach.
    static std::vector<std::thread::id>& eventThreads() {
        static std::vector<std::thread::id> threads;
        return threads;
    }

    // A new image known to script as the global `name`, recording its events as "name:onload".
    NativeRef<ScriptedTestImage> scriptedImage(const std::string& name) {
        NativeRef<ScriptedTestImage> image = makeScriptObject<ScriptedTestImage>();
        jsc::setPropertyByName(ctx(), global(), name.c_str(), jsc::wrapNativeObject(ctx(), image.get()));
        // The name is pasted into the script source unescaped, so it must be a plain JavaScript
        // identifier. Each handler notes its thread before pushing the event, so an event that is
        // counted already has its thread recorded.
        eval(name + ".onload = function() { noteThread(); events.push('" + name + ":onload'); };" + name +
             ".onerror = function() { noteThread(); events.push('" + name + ":onerror'); };");
        return image;
    }

    // Gives the events in order of arrival, joined by commas, or an empty string when none has
    // arrived.
    std::string events() { return evalString("events.join(',')"); }

    // Pumps completions, as frames do, until `count` events have arrived (or a generous wait ends).
    void pumpUntilEvents(int count) {
        // Running out of time is not reported here; the caller's checks on events() show it. The
        // count is a total since SetUp(), so a test that loads in stages passes 1, then 2, then 3.
        testing::pumpUntil(*context->tasks, [&] { return evalNumber("events.length") >= count; });
    }

    ImageSystem* images = nullptr;
};

TEST_F(ImageLoadTest, DataUrlLoadsDeliverOnloadOnTheMainThreadAfterThePump) {
    NativeRef<ScriptedTestImage> image = scriptedImage("a");
    const Bytes png = imageTestPng(5, 7, 4);
    // Taken after the wrapper and its handlers exist, since these may hold counts of their own.
    // The checks below compare with this baseline and not with fixed numbers.
    const int refs = image->refCount(), protects = image->protectCount();
    image->loadByBase64(imageTestDataUrl(png));
    // The load holds the image (and protects its wrapper) until the event.
    EXPECT_EQ(image->refCount(), refs + 1);
    EXPECT_EQ(image->protectCount(), protects + 1);
    EXPECT_FALSE(image->complete());

    // Without a pump nothing is delivered, however long the worker took.
    ASSERT_TRUE(testing::drainAsyncWorkers());
    EXPECT_EQ(events(), "");
    pumpUntilEvents(1);
    EXPECT_EQ(events(), "a:onload");
    ASSERT_EQ(eventThreads().size(), 1u);
    EXPECT_EQ(eventThreads()[0], std::this_thread::get_id());
    EXPECT_TRUE(image->complete());
    // Both counts return to their baseline once the event is delivered. A load that kept either
    // one would keep the image or its wrapper alive for good.
    EXPECT_EQ(image->refCount(), refs);
    EXPECT_EQ(image->protectCount(), protects);
    EXPECT_EQ(image->width(), 5);
    EXPECT_EQ(image->height(), 7);
    EXPECT_EQ(image->getSourceKind(), Image::kSourceMemory);
    // What the image keeps is the encoded PNG, byte for byte, and not the decoded pixels.
    EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLength()), png);
}

TEST_F(ImageLoadTest, PayloadRulesAndDamagedPicturesDecideTheEvent) {
    const Bytes png = imageTestPng(4, 4, 3);
    const std::string base64 = Base64::encode(png);
    // Takes away the 12-byte IEND chunk and the 8 bytes before it, so the header stays whole and
    // only the end of the file is missing.
    Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 20));
    Bytes corrupt = png;
    // Byte 41 is where the data of an IDAT directly after the header starts: 8 bytes of signature,
    // 25 of IHDR, 8 of chunk length and type. The last 12 bytes are IEND. Header and end therefore
    // stay valid while every byte between them changes.
    for (size_t i = 41; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5A;
    Bytes noise(16 * 16 * 3);
    // The product wraps at 256, for example 7 * 37 = 259 gives 3, so the pixels vary and the JPEG
    // has real scan data to lose.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37);
    const Bytes jpeg = imagetest::writeJpeg(noise, 16, 16, 3);
    // The 10 bytes removed include the two-byte end marker that closes a JPEG, so the decoder
    // meets the end of its input early.
    const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() - 10));
    // Each name serves as the script global and as the prefix of the event. In "headerOnly", 33
    // bytes are the signature and IHDR with no picture data at all. The position of a row matters
    // too: the checks after the loop use index 4 and the last row.
    const struct {
        const char* name;
        std::string text;
        const char* event;
    } cases[] = {
        {"url", "data:image/png;base64," + base64, "onload"},
        {"query", base64 + "?v=2", "onload"},
        {"plain", base64, "onerror"},  // neither header nor "?": empty payload
        {"cut", "data:image/png;base64", "onerror"},
        // A readable header is a picture, as in a browser: what the data holds is shown.
        {"truncated", imageTestDataUrl(truncated), "onload"},
        {"corrupt", imageTestDataUrl(corrupt), "onload"},
        {"headerOnly", imageTestDataUrl(Bytes(png.begin(), png.begin() + 33)), "onerror"},
        {"noise", "data:image/png;base64,AAAAAAAAAAAAAAAA", "onerror"},
        {"cutJpeg", imageTestDataUrl(cutJpeg), "onload"},
    };
    // Keeps every image alive and in the order of the cases, so that index i below means the same
    // case in all three lists.
    std::vector<NativeRef<ScriptedTestImage>> loading;
    std::vector<int> refs;
    for (const auto& c : cases) {
        loading.push_back(scriptedImage(c.name));
        refs.push_back(loading.back()->refCount());
        loading.back()->loadByBase64(c.text);
    }
    pumpUntilEvents(static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string event = std::string(cases[i].name) + ":" + cases[i].event;
        // All loads are started before the first pump and may finish in any order, so each event
        // is searched for instead of comparing the whole list.
        EXPECT_NE(events().find(event), std::string::npos) << event << " in " << events();
        EXPECT_EQ(loading[i]->complete(), std::string(cases[i].event) == "onload") << cases[i].name;
        EXPECT_EQ(loading[i]->refCount(), refs[i]) << cases[i].name;  // the load let go on both paths
    }
    // The cut PNG shows its missing rows transparent, so it gains an alpha channel; a JPEG has none.
    EXPECT_EQ(loading[4]->width(), 4);  // "truncated"
    EXPECT_EQ(loading[4]->components(), 4);
    EXPECT_EQ(loading.back()->width(), 16);
    EXPECT_EQ(loading.back()->components(), 3);
    int failures = 0;
    // rfind() with position 0 matches only at the start of the line, and the comparison adds 1 or
    // 0. Of the four "onerror" cases, "headerOnly" and "noise" log this message while "plain" and
    // "cut" do not, which gives 2.
    for (const std::string& line : linesTagged("ERROR")) failures += line.rfind("Could not load image ", 0) == 0;
    EXPECT_EQ(failures, 2);  // the empty payloads never reach the decoder
}

TEST_F(ImageLoadTest, WebAddressesStartNoLoadAndNoEvent) {
    NativeRef<ScriptedTestImage> image = scriptedImage("web");
    const int refs = image->refCount();
    // The schemes are written in mixed case here and below, because they have to be recognised
    // whatever their case.
    image->loadByBase64("HTTPS://example.invalid/a.png");
    image->loadByPath("http://example.invalid/a.png");
    image->loadByPath("HtTp://example.invalid/b.png");
    // A started load would hold a reference at once, so an unchanged count straight after the
    // calls already shows that none began.
    EXPECT_EQ(image->refCount(), refs);
    // Gives a stray load the chance to finish and deliver, so that the empty event list below
    // means something.
    ASSERT_TRUE(drain());
    EXPECT_EQ(events(), "");
}

TEST_F(ImageLoadTest, PathLoadsFindFilesOrReportThem) {
    testing::TempFolder folder{"image"};
    const std::string path = (folder.path() / "p.png").string();
    imagetest::writeFile(path, imageTestPng(3, 3, 4));
    const std::string missing = (folder.path() / "none.png").string();
    const std::string broken = (folder.path() / "broken.png").string();
    const Bytes png = imageTestPng(3, 3, 4);
    // Forty bytes hold the signature and the whole IHDR (33 bytes) but stop one byte short of a
    // complete chunk header after it. The size is readable, yet there is no picture data, so the
    // load fails.
    imagetest::writeFile(broken, Bytes(png.begin(), png.begin() + 40));

    NativeRef<ScriptedTestImage> good = scriptedImage("good");
    NativeRef<ScriptedTestImage> absent = scriptedImage("absent");
    NativeRef<ScriptedTestImage> cut = scriptedImage("cut");
    good->loadByPath(path);
    absent->loadByPath(missing);
    cut->loadByPath(broken);
    // Failed loads deliver an event as well, so three loads mean three events, in no fixed order.
    pumpUntilEvents(3);
    const std::string seen = events();
    EXPECT_NE(seen.find("good:onload"), std::string::npos) << seen;
    EXPECT_NE(seen.find("absent:onerror"), std::string::npos) << seen;
    EXPECT_NE(seen.find("cut:onerror"), std::string::npos) << seen;
    EXPECT_EQ(good->getSourceKind(), Image::kSourceFile);
    EXPECT_STREQ(good->getSourcePath(), path.c_str());
    EXPECT_EQ(good->getDataLength(), 0u);
    EXPECT_EQ(good->width(), 3);
    EXPECT_EQ(absent->getSourcePath(), nullptr);
    // The path is logged at debug level, which is recorded because SetUp() lowers the log level to
    // LOG_DEBUG.
    EXPECT_TRUE(logged("DEBUG", "------>>>>>>>>> " + missing));
}

// A file the engine made for image sources alone (a downloaded picture) stays while an image reads
// it and goes with the last one; one that is no picture goes with its failed load. A path the
// images do not own is never removed.
TEST_F(ImageLoadTest, AnOwnedSourceFileGoesWithTheLastImageThatReadsIt) {
    testing::TempFolder folder{"owned"};
    const std::string shared = (folder.path() / "tmp_1.png").string();
    const std::string notPicture = (folder.path() / "tmp_2.png").string();
    const std::string game = (folder.path() / "game.png").string();
    imagetest::writeFile(shared, imageTestPng(3, 3, 4));
    imagetest::writeFile(notPicture, Bytes{'n', 'o', 'p', 'e'});
    imagetest::writeFile(game, imageTestPng(3, 3, 4));
    NativeRef<ScriptedTestImage> first = scriptedImage("first");
    NativeRef<ScriptedTestImage> second = scriptedImage("second");
    NativeRef<ScriptedTestImage> failed = scriptedImage("failed");
    NativeRef<ScriptedTestImage> games = scriptedImage("games");
    // The second argument marks the file as owned by the images. Both loads name the same path, so
    // its removal has to wait for two readers. The "games" load leaves the argument out.
    first->loadByPath(shared, true);
    second->loadByPath(shared, true);
    failed->loadByPath(notPicture, true);
    games->loadByPath(game);
    pumpUntilEvents(4);
    for (const char* event : {"first:onload", "second:onload", "failed:onerror", "games:onload"})
        EXPECT_NE(events().find(event), std::string::npos) << event << " in " << events();
    EXPECT_TRUE(std::filesystem::exists(shared));
    // The failed load was the only user of this file, so the file is gone once the event has
    // arrived, without any dispose().
    EXPECT_FALSE(std::filesystem::exists(notPicture));
    // Readers of the shared file go from two to one here, so it stays; the dispose() of the second
    // image takes them to zero and the file with them.
    first->dispose();
    EXPECT_TRUE(std::filesystem::exists(shared));
    second->dispose();
    EXPECT_FALSE(std::filesystem::exists(shared));
    games->dispose();
    EXPECT_TRUE(std::filesystem::exists(game));
}

TEST_F(ImageLoadTest, SecondLoadKeepsTheFirstPictureAndReportsItsOwnOutcome) {
    NativeRef<ScriptedTestImage> image = scriptedImage("img");
    image->loadByBase64(imageTestDataUrl(imageTestPng(4, 4, 4)));
    // Pumping after each load fixes the order of the events, which lets the whole list be compared
    // below.
    pumpUntilEvents(1);
    image->loadByBase64(imageTestDataUrl(imageTestPng(9, 9, 3)));
    pumpUntilEvents(2);
    // "AAAA" decodes to three zero bytes, which is a payload but no picture. The error belongs to
    // this load alone and leaves the picture already held as it was.
    image->loadByBase64("data:image/png;base64,AAAA");
    pumpUntilEvents(3);
    EXPECT_EQ(events(), "img:onload,img:onload,img:onerror");
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->components(), 4);
}

TEST_F(ImageLoadTest, ALoadKeepsItsWrapperThroughGarbageCollection) {
    // The lambda limits the life of the native reference: only the id leaves it, so from here on
    // the test itself does not keep the image alive.
    const uint32_t id = [this] {
        NativeRef<ScriptedTestImage> image = scriptedImage("held");
        image->loadByBase64(imageTestDataUrl(imageTestPng(2, 2, 4)));
        return image->imageId();
    }();
    // Script forgets the image and the recent-wrapper list lets go: only the load holds it now.
    eval("held = undefined;");
    ScriptObject::releaseRecentWrappers();
    // The collection runs to its end before returning, so a wrapper that the load did not protect
    // would already be gone at the lookup below.
    JSSynchronousGarbageCollectForDebugging(ctx());
    ASSERT_NE(images->findImage(id), nullptr);
    pumpUntilEvents(1);
    // The handlers are properties of the wrapper, so an arriving event shows that the original
    // wrapper survived and was not replaced by a fresh one.
    EXPECT_EQ(events(), "held:onload");
    // Released after the event: a collection takes the wrapper and with it the image.
    for (int attempt = 0; attempt < 5 && images->findImage(id); ++attempt)
        JSSynchronousGarbageCollectForDebugging(ctx());
    EXPECT_EQ(images->findImage(id), nullptr);
}

// A PNG of a few dozen bytes whose valid header declares 20000 x 20000 RGBA pixels (1.6 GB
// decoded), followed by one short IDAT.
Bytes imageTestHugePng() { return imagetest::PngFile().header(20000, 20000, 8, 6).data({0, 1, 2, 3, 4}).end(); }

TEST_F(ImageLoadTest, PicturesOverThePixelCapFailFromTheirHeaderBeforeDecoding) {
    const Bytes huge = imageTestHugePng();
    // Keeps the test meaningful: with a file this small, only the declared dimensions can be the
    // reason for refusing it.
    ASSERT_LT(huge.size(), 100u);
    testing::TempFolder folder{"image"};
    const std::string path = (folder.path() / "huge.png").string();
    imagetest::writeFile(path, huge);

    NativeRef<ScriptedTestImage> memory = scriptedImage("memory");
    NativeRef<ScriptedTestImage> file = scriptedImage("file");
    const int refs = memory->refCount();
    // The same bytes go through both routes, memory and file, since each has to check the size
    // before it decodes.
    memory->loadByBase64(imageTestDataUrl(huge));
    file->loadByPath(path);
    pumpUntilEvents(2);
    const std::string seen = events();
    EXPECT_NE(seen.find("memory:onerror"), std::string::npos) << seen;
    EXPECT_NE(seen.find("file:onerror"), std::string::npos) << seen;
    EXPECT_EQ(memory->refCount(), refs);
    EXPECT_EQ(memory->width(), 0);
    // The reason is the declared size, from the header: neither decoder was started (libpng
    // would have logged its own error on the short data, stb_image another reason).
    int refusals = 0;
    for (const std::string& line : linesTagged("ERROR")) {
        // Compares the whole line, so a refusal with another reason does not count. One match is
        // expected from the memory load and one from the file load.
        refusals += line == "Could not load image picture of 20000x20000 over the size limit";
        EXPECT_EQ(line.find("libpng"), std::string::npos) << line;
    }
    EXPECT_EQ(refusals, 2);
}

TEST_F(ImageLoadTest, ThePixelCapIsAnOption) {
    // The limit includes its own value: 4x4 is 16 pixels and fails, while 5x3 is exactly 15 and
    // loads.
    Options::set(kMaxPicturePixelsOption, "15");
    // The option is set as text and read back as a number, and the new value applies without
    // restarting the engine.
    EXPECT_EQ(Image::currentLimits().maxPixels, 15u);
    NativeRef<ScriptedTestImage> over = scriptedImage("over");
    NativeRef<ScriptedTestImage> within = scriptedImage("within");
    over->loadByBase64(imageTestDataUrl(imageTestPng(4, 4, 4)));
    within->loadByBase64(imageTestDataUrl(imageTestPng(5, 3, 4)));
    pumpUntilEvents(2);
    // Cleared only after the pump, so the small cap is in force while both loads run, and before
    // the checks below, which expect the default again.
    Options::clear();
    const std::string seen = events();
    EXPECT_NE(seen.find("over:onerror"), std::string::npos) << seen;
    EXPECT_NE(seen.find("within:onload"), std::string::npos) << seen;
    EXPECT_EQ(Image::currentLimits().maxPixels, static_cast<uint64_t>(kDefaultMaxPicturePixels));
    EXPECT_EQ(Image::currentLimits().maxSide, 0) << "no GL context is known here";
}

}  // namespace
}  // namespace larch
