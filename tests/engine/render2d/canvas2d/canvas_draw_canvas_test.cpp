// One off-screen canvas drawn into another: its picture is copied once while it stays the same,
// and copied again after each change, every draw showing the picture the source had then.
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

#include <functional>
#include <vector>

namespace larch::canvas2dtest {
namespace {

constexpr int kSide = 4;
constexpr int32_t kRed = static_cast<int32_t>(0xFF0000FFu);
constexpr int32_t kGreen = 0x00FF00FF;
constexpr Rgba kOpaqueRed{255, 0, 0, 255};
constexpr Rgba kOpaqueGreen{0, 255, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

void drawAt(CanvasRenderingContext2D& target, CanvasRenderingContext2D& source, int slot) {
    const auto side = static_cast<float>(kSide);
    target.nativeDrawCanvas(&source, 0, 0, side, side, static_cast<float>(slot * kSide), 0, side, side);
}

TEST_F(Canvas2DTest, ACanvasDrawnAgainUnchangedIsCopiedOnce) {
    NativeRef<CanvasRenderingContext2D> source = offscreen(kSide, kSide);
    NativeRef<CanvasRenderingContext2D> target = offscreen(kSide * 4, kSide);
    source->nativeSetFillStyle(kRed);
    source->fillRect(0, 0, kSide, kSide);
    drawAt(*target.get(), *source.get(), 0);
    drawAt(*target.get(), *source.get(), 1);
    // Reading the source, and what the target drew, leave the source's picture as it is.
    EXPECT_EQ(at(pixelsOf(*source.get()), kSide, 1, 1), kOpaqueRed);
    EXPECT_EQ(at(pixelsOf(*target.get()), kSide * 4, kSide + 1, 1), kOpaqueRed);
    drawAt(*target.get(), *source.get(), 2);
    EXPECT_EQ(source->snapshotsTaken(), 1u);
    // A second target draws the same copy.
    NativeRef<CanvasRenderingContext2D> other = offscreen(kSide, kSide);
    drawAt(*other.get(), *source.get(), 0);
    EXPECT_EQ(source->snapshotsTaken(), 1u);
    const std::vector<uint8_t> pixels = pixelsOf(*target.get());
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(at(pixels, kSide * 4, slot * kSide + 1, 1), kOpaqueRed) << slot;
    EXPECT_EQ(at(pixels, kSide * 4, 3 * kSide + 1, 1), kClear);
    EXPECT_EQ(at(pixelsOf(*other.get()), kSide, 1, 1), kOpaqueRed);
}

// Each change of the source between two draws: the second draw copies its picture again, and
// shows it, while the first still shows the picture from before.
struct Change {
    const char* name;
    std::function<void(CanvasRenderingContext2D&, CanvasRenderingContext2D& green)> apply;
    Rgba after;
};

TEST_F(Canvas2DTest, ACanvasChangedBetweenDrawsIsCopiedAgainAndEachDrawShowsItsPicture) {
    const std::vector<uint8_t> greenPixels = [] {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kSide * kSide; ++i) bytes.insert(bytes.end(), {0, 255, 0, 255});
        return bytes;
    }();
    const std::vector<Change> changes = {
        {"fillRect", [](CanvasRenderingContext2D& c, CanvasRenderingContext2D&) {
             c.nativeSetFillStyle(kGreen);
             c.fillRect(0, 0, kSide, kSide);
         }, kOpaqueGreen},
        {"clearRect", [](CanvasRenderingContext2D& c, CanvasRenderingContext2D&) { c.clearRect(0, 0, kSide, kSide); },
         kClear},
        {"putImageData", [&greenPixels](CanvasRenderingContext2D& c, CanvasRenderingContext2D&) {
             c.nativePutImageData(greenPixels, kSide, kSide, 0, 0, 0, 0, kSide, kSide);
         }, kOpaqueGreen},
        {"drawImage of a canvas", [](CanvasRenderingContext2D& c, CanvasRenderingContext2D& green) {
             drawAt(c, green, 0);
         }, kOpaqueGreen},
        // A new size clears the canvas, as a browser's does.
        {"resize", [](CanvasRenderingContext2D& c, CanvasRenderingContext2D&) { c.setCanvasWidth(kSide * 2); },
         kClear},
    };
    NativeRef<CanvasRenderingContext2D> green = offscreen(kSide, kSide);
    green->nativeSetFillStyle(kGreen);
    green->fillRect(0, 0, kSide, kSide);
    for (const Change& change : changes) {
        NativeRef<CanvasRenderingContext2D> source = offscreen(kSide, kSide);
        NativeRef<CanvasRenderingContext2D> target = offscreen(kSide * 2, kSide);
        source->nativeSetFillStyle(kRed);
        source->fillRect(0, 0, kSide, kSide);
        drawAt(*target.get(), *source.get(), 0);
        change.apply(*source.get(), *green.get());
        drawAt(*target.get(), *source.get(), 1);
        EXPECT_EQ(source->snapshotsTaken(), 2u) << change.name;
        const std::vector<uint8_t> pixels = pixelsOf(*target.get());
        EXPECT_EQ(at(pixels, kSide * 2, 1, 1), kOpaqueRed) << change.name;
        EXPECT_EQ(at(pixels, kSide * 2, kSide + 1, 1), change.after) << change.name;
    }
}

}  // namespace
}  // namespace larch::canvas2dtest
