// Remote pictures: headers checked and capped before decoding, the memory and disk caches (files
// named by a hash of the address), one download shared by every waiting view, the placeholder
// kept for anything that is not a good picture, and views bound again never getting an old picture.
#include "platform/ui/remote_image_decode.h"
#include "platform/ui/remote_image_loader.h"

#include "platform/runloop/run_loop.h"
#include "platform/ui/renderer.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace platform;
using namespace platform::ui;

namespace {

// A 16 x 8 JPEG of one colour, #3366CC.
const std::string kTinyJpegHex =
    "ffd8ffe000104a46494600010200000100010000ffdb0043000806060706070808080808080909090a0a0a090909090a"
    "0a0a0a0a0a0c0c0c0a0a0a0a0a0a0a0c0c0c0c0d0e0d0d0d0c0d0e0e0f0f0f1212111115151519191fffc4004b000101"
    "000000000000000000000000000000050101000000000000000000000000000000061001000000000000000000000000"
    "00000000110100000000000000000000000000000000ffc00011080008001003012200021100031100ffda000c030100"
    "02110311003f008201d8ebffd9";

// Takes two digits at a time, so "ffd8" becomes the bytes 0xFF and 0xD8. A single digit left at
// the end is dropped, and a pair that std::stoi cannot read makes it throw.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// A view of the string's own storage, not a copy. A temporary string will do if the span is used
// up within the same full expression, as in decodeRemoteImage(bytesOf(fromHex(...))).
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A PNG of one colour made by the renderer's writer.
std::string makePng(const larch::testing::TempFolder& folder, int width, int height, uint8_t red) {
    RgbaPixels pixels{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    // Red is the one channel the caller chooses, so pictures of the same size but different red
    // differ in their bytes. Full alpha keeps the colour exact when it is drawn and read back.
    for (size_t i = 0; i < pixels.pixels.size(); i += 4) {
        pixels.pixels[i] = red, pixels.pixels[i + 1] = 20, pixels.pixels[i + 2] = 30, pixels.pixels[i + 3] = 255;
    }
    const auto file = folder.path() / ("made-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                                       std::to_string(red) + ".png");
    EXPECT_TRUE(Renderer::writePng(pixels, file));
    return larch::testing::readFileBytes(file);
}

// The picture drawn at its own size by an image view: straight RGBA at a point.
std::array<uint8_t, 4> pixelAt(const std::shared_ptr<const Image>& image, int x, int y) {
    const std::unique_ptr<FontLibrary> fonts = FontLibrary::create();
    ImageLibrary none{""};
    // The view is as large as the picture and is rendered at scale 1, so a pixel of the view is
    // the same pixel of the picture. x and y must lie inside it.
    auto view = makeView<ImageView>({0, 0, image->size().width, image->size().height});
    view->setImage(image, "picture");
    const RgbaPixels pixels = Renderer(*fonts, none).render(*view, 1);
    const size_t at = (static_cast<size_t>(y) * pixels.width + x) * 4;
    return {pixels.pixels[at], pixels.pixels[at + 1], pixels.pixels[at + 2], pixels.pixels[at + 3]};
}

}  // namespace

TEST(RemoteImageDecode, HeadersAreReadAndCapped) {
    larch::testing::TempFolder folder{"remote-image"};
    const std::string png = makePng(folder, 3, 5, 200);
    const auto pngHeader = readRemoteImageHeader(bytesOf(png));
    ASSERT_TRUE(pngHeader);
    EXPECT_EQ(pngHeader->format, RemoteImageFormat::Png);
    EXPECT_EQ(pngHeader->width, 3);
    EXPECT_EQ(pngHeader->height, 5);
    const std::string jpeg = fromHex(kTinyJpegHex);
    const auto jpegHeader = readRemoteImageHeader(bytesOf(jpeg));
    ASSERT_TRUE(jpegHeader);
    EXPECT_EQ(jpegHeader->format, RemoteImageFormat::Jpeg);
    EXPECT_EQ(jpegHeader->width, 16);
    EXPECT_EQ(jpegHeader->height, 8);

    struct Case {
        int width, height;
        bool allowed;
    };
    // A side may reach kMaxRemoteImageSide but not pass it. 2048 x 2048 is 4,194,304 pixels and is
    // allowed; one column more adds 2048 pixels and is refused.
    for (const Case& c : {Case{1, 1, true}, Case{kMaxRemoteImageSide, 1, true}, Case{kMaxRemoteImageSide + 1, 1, false},
                          Case{2048, 2048, true}, Case{2049, 2048, false}, Case{0, 10, false}, Case{10, -1, false}})
        EXPECT_EQ(remoteImageSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;

    // The GIF text holds zero bytes, so its length of 10 is given; a plain C string would end at
    // the first. The PNG cut at 20 bytes stops after the width and before the height, and the JPEG
    // cut at 12 stops before its frame header.
    for (const std::string& other : {std::string("GIF89a\x01\0\x01\0", 10), std::string("<html>"), std::string(),
                                     png.substr(0, 20), jpeg.substr(0, 12)})
        EXPECT_FALSE(readRemoteImageHeader(bytesOf(other))) << other.size();
}

TEST(RemoteImageDecode, GoodPicturesDecodeAndBadOnesDoNot) {
    larch::testing::TempFolder folder{"remote-image"};
    const auto png = decodeRemoteImage(bytesOf(makePng(folder, 3, 5, 200)));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixelWidth(), 3);
    EXPECT_EQ(png->pixelHeight(), 5);
    EXPECT_EQ(pixelAt(png, 1, 1), (std::array<uint8_t, 4>{200, 20, 30, 255}));
    const auto jpeg = decodeRemoteImage(bytesOf(fromHex(kTinyJpegHex)));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->pixelWidth(), 16);
    const auto colour = pixelAt(jpeg, 8, 4);
    EXPECT_NEAR(colour[0], 0x33, 6);
    EXPECT_NEAR(colour[1], 0x66, 6);
    EXPECT_NEAR(colour[2], 0xCC, 6);

    // A picture that would decode is refused for its declared size alone.
    EXPECT_FALSE(decodeRemoteImage(bytesOf(makePng(folder, kMaxRemoteImageSide + 1, 1, 9))));
    // Headers that declare a huge picture over a few bytes.
    std::string hugePng = makePng(folder, 1, 1, 1);
    // Bytes 16 and 20 are the high bytes of the PNG's big-endian width and height, so each side
    // becomes 0x7F000001, over two thousand million.
    hugePng[16] = hugePng[20] = 0x7F;
    EXPECT_FALSE(decodeRemoteImage(bytesOf(hugePng)));
    std::string hugeJpeg = fromHex(kTinyJpegHex);
    const size_t frame = hugeJpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    // After the FF C0 marker come two length bytes and one for the precision, then height and
    // width, high byte first. With 0xFF there, the height 8 becomes 0xFF08 = 65288 and the width
    // 16 becomes 0xFF10 = 65296.
    hugeJpeg[frame + 5] = hugeJpeg[frame + 7] = static_cast<char>(0xFF);
    EXPECT_FALSE(decodeRemoteImage(bytesOf(hugeJpeg)));
    // Cut or broken data behind a good header.
    const std::string good = makePng(folder, 16, 16, 77);
    EXPECT_FALSE(decodeRemoteImage(bytesOf(good.substr(0, good.size() / 2))));
    std::string broken = good;
    // The signature and the IHDR chunk take 33 bytes and the closing IEND chunk 12. Both stay as
    // they were, so the size can still be read and the damage lies in the data between them.
    for (size_t i = 40; i < broken.size() - 12; ++i) broken[i] = static_cast<char>(broken[i] ^ 0x5A);
    EXPECT_FALSE(decodeRemoteImage(bytesOf(broken)));
}

namespace {

// Runs a real loopback server beside the loop. The request counter tells a download from a cache
// answer, the gate holds /slow.png back until a test opens it, and a view's image name shows
// whether it has the placeholder or the picture, since an arrived picture is named by its address.
// Results reach the views while the loop is pumped.
class RemoteImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures["/a.png"] = makePng(folder, 4, 4, 10);
        pictures["/b.png"] = makePng(folder, 4, 4, 20);
        pictures["/c.png"] = makePng(folder, 4, 4, 30);
        pictures["/slow.png"] = makePng(folder, 6, 6, 40);
        pictures["/wide.png"] = makePng(folder, kMaxRemoteImageSide + 1, 1, 50);
        // Forty bytes keep the header, which ends at byte 33, but no whole picture, so this one
        // has a readable size and fails in decoding.
        pictures["/corrupt.png"] = pictures["/a.png"].substr(0, 40);
        pictures["/page.png"] = "<html>not a picture</html>";
        server.server().Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            // Counted before the gate, so requests == 1 tells a test that the server has the
            // request while the answer is still held.
            ++requests;
            if (request.path == "/slow.png") {
                std::unique_lock lock(gateMutex);
                // The wait gives up after the timeout, so a test that fails before opening the
                // gate does not hang the server. A gate already open lets the request through at
                // once.
                gate.wait_for(lock, larch::testing::kPumpTimeout, [this] { return open; });
            }
            const auto found = pictures.find(request.path);
            if (found == pictures.end()) {
                response.status = 404;
                return;
            }
            // Sent as image/png even for the HTML page, so the bytes alone can show that it is no
            // picture.
            response.set_content(found->second, "image/png");
        });
        // The server starts after the map is filled, because its threads read the map without a
        // lock; tests must not add paths later.
        server.start();
    }
    void TearDown() override {
        // The gate opens first, as a handler still waiting at it could hold up the stop.
        openGate();
        server.stop();
    }
    void openGate() {
        std::lock_guard lock(gateMutex);
        // Set under the mutex, so a handler between testing the flag and going to sleep cannot
        // miss the wake-up. The gate stays open for the rest of the test.
        open = true;
        gate.notify_all();
    }
    std::unique_ptr<RemoteImageLoader> makeLoader(RemoteImageLoader::Limits limits = {}) {
        return std::make_unique<RemoteImageLoader>(fetcher, loop, placeholders, folder.path() / "Caches" / "images", limits);
    }
    bool settle(const RemoteImageLoader& loader) {
        return larch::testing::pumpUntil(loop, [&] { return loader.loadsInFlight() == 0; });
    }

    larch::testing::TempFolder folder{"remote-image"};
    RunLoop loop;
    UrlSession session;
    // Declared after the session and the loop it is built on, and so destroyed before them.
    UrlFetcher fetcher{session, loop};
    ImageLibrary placeholders{folder.path() / "bundle"};
    std::map<std::string, std::string> pictures;
    LoopbackHttpServer server;
    std::atomic<int> requests{0};
    std::mutex gateMutex;
    std::condition_variable gate;
    bool open = false;
};

TEST_F(RemoteImageLoaderTest, CachesAnswerWithoutASecondRequest) {
    auto loader = makeLoader();
    const std::string url = server.url("/a.png");
    auto first = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*first, url, "icons/placeholder");
    EXPECT_EQ(first->imageName(), "icons/placeholder");
    ASSERT_TRUE(settle(*loader));
    EXPECT_EQ(first->imageName(), url);
    EXPECT_FALSE(first->imageMissing());
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(loader->memoryCount(), 1u);
    // Decoded size: 4 x 4 pixels of 4 bytes are 64, whatever the PNG's length.
    EXPECT_EQ(loader->memoryBytes(), 4u * 4 * 4);

    // From memory: at once.
    auto second = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*second, url, "icons/placeholder");
    // The loop has not been pumped since the call, so the answer came within it.
    EXPECT_EQ(second->imageName(), url);

    // From disk, in a loader that starts with an empty memory.
    loader = makeLoader();
    auto third = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*third, url, "icons/placeholder");
    // Reading from disk answers after the call has returned, so the placeholder shows first,
    // unlike with a memory hit.
    EXPECT_EQ(third->imageName(), "icons/placeholder");
    ASSERT_TRUE(settle(*loader));
    EXPECT_EQ(third->imageName(), url);
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(RemoteImageLoaderTest, CacheFilesAreNamedByAHashOfTheAddress) {
    // The SHA-256 of "abc" in lower-case hex. A different hash or spelling would leave files
    // already stored under names that are no longer looked up.
    EXPECT_EQ(RemoteImageLoader::cacheFileName("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    auto loader = makeLoader();
    const std::string url = server.url("/a.png");
    auto view = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*view, url, "");
    ASSERT_TRUE(settle(*loader));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "Caches" / "images"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names, (std::vector<std::string>{RemoteImageLoader::cacheFileName(url)}));
    EXPECT_EQ(loader->cacheFile(url), folder.path() / "Caches" / "images" / names[0]);
    EXPECT_EQ(larch::testing::readFileBytes(loader->cacheFile(url)), pictures["/a.png"]);
    EXPECT_EQ(names[0].find("png"), std::string::npos);
}

TEST_F(RemoteImageLoaderTest, AnythingButAGoodPictureLeavesThePlaceholder) {
    auto loader = makeLoader();
    std::vector<std::shared_ptr<ImageView>> views;
    for (const char* path : {"/wide.png", "/corrupt.png", "/page.png", "/missing.png"}) {
        views.push_back(makeView<ImageView>({0, 0, 40, 40}));
        loader->setImageWithURL(*views.back(), server.url(path), "icons/placeholder");
    }
    ASSERT_TRUE(settle(*loader));
    EXPECT_EQ(requests.load(), 4);
    for (const auto& view : views) EXPECT_EQ(view->imageName(), "icons/placeholder");
    EXPECT_EQ(loader->memoryCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Caches" / "images"));

    // No address, or one that is not http or https: the placeholder, and nothing is asked for.
    for (const std::string& url : {std::string(), std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/a.png"),
                                  std::string("GXFUNSDK.bundle/icon")}) {
        auto view = makeView<ImageView>({0, 0, 40, 40});
        loader->setImageWithURL(*view, url, "icons/placeholder");
        EXPECT_EQ(view->imageName(), "icons/placeholder") << url;
        // Refused within the call, before a load starts; the ftp address ends in .png, but its
        // scheme decides.
        EXPECT_EQ(loader->loadsInFlight(), 0u) << url;
    }
    EXPECT_EQ(requests.load(), 4);
}

TEST_F(RemoteImageLoaderTest, ViewsWaitingForOneAddressShareOneDownload) {
    auto loader = makeLoader();
    const std::string url = server.url("/slow.png");
    std::vector<std::shared_ptr<ImageView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(makeView<ImageView>({0, 0, 40, 40}));
        loader->setImageWithURL(*views.back(), url, "icons/placeholder");
    }
    EXPECT_EQ(loader->loadsInFlight(), 1u);
    // The request must have reached the server before the gate opens, so that the download is
    // under way with all three views waiting.
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return requests.load() == 1; }));
    openGate();
    ASSERT_TRUE(settle(*loader));
    EXPECT_EQ(requests.load(), 1);
    for (const auto& view : views) EXPECT_EQ(view->imageName(), url);
}

TEST_F(RemoteImageLoaderTest, AViewBoundAgainNeverGetsTheEarlierPicture) {
    auto loader = makeLoader();
    const std::string slow = server.url("/slow.png"), fast = server.url("/b.png");
    auto reused = makeView<ImageView>({0, 0, 40, 40});
    auto waiting = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*reused, slow, "icons/placeholder");
    loader->setImageWithURL(*waiting, slow, "icons/placeholder");
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return requests.load() == 1; }));
    // The cell is reused for another row before its picture came.
    loader->setImageWithURL(*reused, fast, "icons/placeholder");
    // The later binding is answered first, so the slow picture comes last, the order in which it
    // could overwrite the new one.
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return reused->imageName() == fast; }));
    openGate();
    ASSERT_TRUE(settle(*loader));
    EXPECT_EQ(reused->imageName(), fast);
    EXPECT_EQ(waiting->imageName(), slow);

    // Bound to art of its own meanwhile: the picture does not replace it either.
    auto own = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*own, server.url("/c.png"), "icons/placeholder");
    // This change bypasses the loader, which has to find out for itself that the view has moved
    // on.
    own->setImage(placeholders, "icons/own");
    ASSERT_TRUE(settle(*loader));
    EXPECT_EQ(own->imageName(), "icons/own");

    // A view gone before its picture came is simply skipped.
    auto gone = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*gone, server.url("/missing-too.png"), "icons/placeholder");
    gone.reset();
    EXPECT_TRUE(settle(*loader));
}

TEST_F(RemoteImageLoaderTest, CachesKeepToTheirCaps) {
    const size_t largest = std::max({pictures["/a.png"].size(), pictures["/b.png"].size(), pictures["/c.png"].size()});
    RemoteImageLoader::Limits limits;
    limits.memoryCount = 2;
    // Room for two of the files but not for three. With sizes of 70, 71 and 72 bytes, say, the cap
    // is 144 and all three need 213.
    limits.diskBytes = 2 * largest;
    auto loader = makeLoader(limits);
    std::vector<std::shared_ptr<ImageView>> views;
    for (const char* path : {"/a.png", "/b.png", "/c.png"}) {
        views.push_back(makeView<ImageView>({0, 0, 40, 40}));
        loader->setImageWithURL(*views.back(), server.url(path), "");
        // Settling in each round fixes the order of arrival, so /c.png is surely the newest.
        ASSERT_TRUE(settle(*loader));
        EXPECT_EQ(views.back()->imageName(), server.url(path));
    }
    EXPECT_EQ(loader->memoryCount(), 2u);
    size_t files = 0, bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "Caches" / "images")) {
        ++files;
        bytes += entry.file_size();
    }
    EXPECT_LE(bytes, limits.diskBytes);
    EXPECT_EQ(files, 2u);
    // The newest stays on disk.
    EXPECT_TRUE(std::filesystem::exists(loader->cacheFile(server.url("/c.png"))));
}

TEST_F(RemoteImageLoaderTest, ALoaderGoneFirstDropsWhatIsPending) {
    auto loader = makeLoader();
    auto view = makeView<ImageView>({0, 0, 40, 40});
    loader->setImageWithURL(*view, server.url("/slow.png"), "icons/placeholder");
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return requests.load() == 1; }));
    loader.reset();
    // The answer is let out after the loader is gone, the case in which a late callback would
    // reach a dead object.
    openGate();
    // The cancelled download answers nothing; the main queue drains without touching the view.
    loop.runUntilIdle();
    EXPECT_EQ(view->imageName(), "icons/placeholder");
}

}  // namespace
