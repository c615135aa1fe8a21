// One off-screen canvas drawn into another: its picture is copied once while it stays the same,
// and copied again after each change, every draw showing the picture the source had then.
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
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

SnapshotAtlas* atlasOf(NativeContext& engine) { return engine.canvas2DBudget->snapshotAtlas.get(); }

// Small sources (edges of other colours, a round shape with a smoothed edge) drawn whole at whole
// pixels, scaled to fractions of a pixel, and in part: from the atlas they show what textures of
// their own show, the same at whole pixels, within a step of rounding where filtering mixes texels.
TEST_F(Canvas2DTest, SmallCanvasesFromTheAtlasShowWhatTexturesOfTheirOwnShow) {
    constexpr int kTarget = 64;
    auto scene = [this] {
        std::vector<NativeRef<CanvasRenderingContext2D>> sources;
        for (int i = 0; i < 3; ++i) {
            const int w = 5 + i * 3, h = 4 + i * 2;
            NativeRef<CanvasRenderingContext2D> source = offscreen(w, h);
            source->nativeSetFillStyle(kRed);
            source->fillRect(0, 0, static_cast<float>(w), static_cast<float>(h));
            source->nativeSetFillStyle(kGreen);
            source->fillRect(0, 0, 1, static_cast<float>(h));
            source->nativeSetFillStyle(0x0000FFFF);
            source->fillRect(0, static_cast<float>(h - 1), static_cast<float>(w), 1);
            source->nativeSetFillStyle(static_cast<int32_t>(0xFFFFFF80u));
            source->beginPath();
            source->nativeArc(false, static_cast<float>(w) / 2, static_cast<float>(h) / 2, 1.7f, 0, 6.3f);
            source->fill();
            sources.push_back(std::move(source));
        }
        NativeRef<CanvasRenderingContext2D> target = offscreen(kTarget, kTarget);
        for (size_t i = 0; i < sources.size(); ++i) {
            CanvasRenderingContext2D& source = *sources[i].get();
            const auto w = static_cast<float>(source.canvasWidth()), h = static_cast<float>(source.canvasHeight());
            const float y = static_cast<float>(i) * 20;
            target->nativeDrawCanvas(&source, 0, 0, w, h, 1, y + 1, w, h);
            target->nativeDrawCanvas(&source, 0, 0, w, h, 14.5f, y + 1.25f, w * 2.5f, h * 2.5f);
            target->nativeDrawCanvas(&source, 1, 1, w - 2, h - 2, 44.3f, y + 2.7f, (w - 2) * 0.75f, (h - 2) * 0.75f);
        }
        return pixelsOf(*target.get());
    };
    const std::vector<uint8_t> atlased = scene();
    ASSERT_NE(atlasOf(*engine), nullptr);
    EXPECT_EQ(atlasOf(*engine)->pageCount(), 1u);
    // An atlas of no pages: every snapshot has a texture of its own.
    engine->canvas2DBudget->snapshotAtlas = std::make_shared<SnapshotAtlas>(engine->canvas2DBudget, 0);
    const std::vector<uint8_t> own = scene();
    EXPECT_EQ(atlasOf(*engine)->pageCount(), 0u);
    ASSERT_EQ(atlased.size(), own.size());
    int painted = 0;
    for (int y = 0; y < kTarget; ++y) {
        for (int x = 0; x < kTarget; ++x) {
            const Rgba a = at(atlased, kTarget, x, y), b = at(own, kTarget, x, y);
            if (b[3] != 0) ++painted;
            for (size_t c = 0; c < 4; ++c) {
                if (x < 13) ASSERT_EQ(a[c], b[c]) << x << "," << y;
                else ASSERT_LE(std::abs(a[c] - b[c]), 1) << x << "," << y;
            }
        }
    }
    EXPECT_GT(painted, 400);
}

// A snapshot's cell is held while its canvas keeps the picture, and given back when the picture
// changes, the canvas gets a new size or is dropped, once no draw waits for it.
TEST_F(Canvas2DTest, ACanvasGivesItsAtlasCellBackWhenItsPictureGoes) {
    NativeRef<CanvasRenderingContext2D> target = offscreen(kSide * 2, kSide);
    NativeRef<CanvasRenderingContext2D> kept = offscreen(kSide, kSide);
    kept->nativeSetFillStyle(kGreen);
    kept->fillRect(0, 0, kSide, kSide);
    drawAt(*target.get(), *kept.get(), 1);
    ASSERT_NE(atlasOf(*engine), nullptr);
    const std::vector<std::pair<const char*, std::function<void(NativeRef<CanvasRenderingContext2D>&)>>> goes = {
        {"drawn on", [](NativeRef<CanvasRenderingContext2D>& c) { c->fillRect(0, 0, 1, 1); }},
        {"resized", [](NativeRef<CanvasRenderingContext2D>& c) { c->setCanvasHeight(kSide * 2); }},
        {"dropped", [](NativeRef<CanvasRenderingContext2D>& c) { c = {}; }},
    };
    for (const auto& [name, go] : goes) {
        NativeRef<CanvasRenderingContext2D> source = offscreen(kSide, kSide);
        source->nativeSetFillStyle(kRed);
        source->fillRect(0, 0, kSide, kSide);
        drawAt(*target.get(), *source.get(), 0);
        EXPECT_EQ(atlasOf(*engine)->heldRegions(), 2u) << name;
        go(source);
        // The draw still waiting shows the picture from before.
        EXPECT_EQ(atlasOf(*engine)->heldRegions(), 2u) << name;
        EXPECT_EQ(at(pixelsOf(*target.get()), kSide * 2, 1, 1), kOpaqueRed) << name;
        EXPECT_EQ(atlasOf(*engine)->heldRegions(), 1u) << name;
    }
    EXPECT_EQ(at(pixelsOf(*target.get()), kSide * 2, kSide + 1, 1), kOpaqueGreen);
}

// Cells of a full atlas are refused (the picture then has a texture of its own); a cell given back
// makes room again, and a page emptied goes when the atlas next places a picture.
TEST_F(Canvas2DTest, AFullAtlasRefusesCellsUntilOneIsGivenBack) {
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(kSide, kSide);
    ASSERT_TRUE(canvas->makeCurrent());
    SnapshotAtlas atlas(engine->canvas2DBudget, 2);
    const size_t before = engine->canvas2DBudget->liveBytes;
    EXPECT_EQ(atlas.place(SnapshotAtlas::kMaxPictureSide + 1, 1), nullptr);
    EXPECT_EQ(atlas.place(0, 1), nullptr);
    // Cells of 256 × 256 with their border: 16 a page.
    std::vector<std::shared_ptr<const AtlasRegion>> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(atlas.place(SnapshotAtlas::kMaxPictureSide, SnapshotAtlas::kMaxPictureSide));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    EXPECT_EQ(atlas.pageCount(), 2u);
    EXPECT_EQ(engine->canvas2DBudget->liveBytes, before + 2 * size_t{SnapshotAtlas::kPageSide} * SnapshotAtlas::kPageSide * 4);
    EXPECT_EQ(atlas.place(1, 1), nullptr);
    // No two cells overlap.
    for (size_t i = 0; i < held.size(); ++i)
        for (size_t j = i + 1; j < held.size(); ++j)
            if (held[i]->texture() == held[j]->texture())
                EXPECT_TRUE(held[i]->x() != held[j]->x() || held[i]->y() != held[j]->y()) << i << " " << j;
    const GLuint texture = held[3]->texture();
    const int x = held[3]->x(), y = held[3]->y();
    held[3].reset();
    held[3] = atlas.place(SnapshotAtlas::kMaxPictureSide, SnapshotAtlas::kMaxPictureSide);
    ASSERT_NE(held[3], nullptr);
    EXPECT_EQ(held[3]->texture(), texture);
    EXPECT_EQ(held[3]->x(), x);
    EXPECT_EQ(held[3]->y(), y);
    EXPECT_EQ(atlas.heldRegions(), 32u);
    // The second page emptied goes at the next placing; a shelf emptied is cut for smaller cells.
    held.resize(16);
    for (size_t i = 0; i < 4; ++i) held[i].reset();
    const std::shared_ptr<const AtlasRegion> small = atlas.place(20, 20);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->texture(), texture);
    EXPECT_EQ(atlas.pageCount(), 1u);
    EXPECT_EQ(engine->canvas2DBudget->liveBytes, before + size_t{SnapshotAtlas::kPageSide} * SnapshotAtlas::kPageSide * 4);
}

}  // namespace
}  // namespace larch::canvas2dtest
