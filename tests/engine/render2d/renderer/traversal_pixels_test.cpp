// Trees drawn by the traversal and executed on real GL: bitmaps, a scroll rect as scissor, a
// rotated clip as stencil, a mask node, a blur filter, the same scene with and without
// cache-as-bitmap giving the same pixels, and render-buffer pictures showing the rows images show.
#include "tests/engine/render2d/renderer/traversal_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace larch::nrtest {
namespace {

// What a pixel holds under opaque white, and what it holds where nothing was drawn after the
// clear.
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kNone{0, 0, 0, 0};

// Runs recorded trees on GL and reads the pixels back. A test builds its tree, calls draw and
// probes with at(). The first draw uses the frame that is already open after SetUp; each further
// draw in the same test needs beginFrame before it.
class TraversalPixelTest : public TraversalTest {
protected:
    // The screen gets a stencil buffer, as a window's framebuffer has.
    void SetUp() override {
        TraversalTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the GL calls below would run on a setup that did not succeed.
        if (HasFatalFailure()) return;
        glGenRenderbuffers(1, &stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil);
        // Same size as the screen's colour buffer, so that the stencil covers each pixel a clip
        // can touch.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kScreen, kScreen);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    // GoogleTest calls this even when SetUp failed, so the buffer may never have been made and the
    // name may still be 0. It is deleted before the base class takes down what it set up.
    void TearDown() override {
        if (stencil) glDeleteRenderbuffers(1, &stencil);
        TraversalTest::TearDown();
    }
    // Clears, records the tree and executes the frame. The ASSERT ends this helper, not the test
    // that called it, so the caller goes on to its pixel checks after a failure.
    void draw(DisplayNode& root) {
        renderer->clear();
        render(root);
        ASSERT_TRUE(renderer->endFrame());
    }
    // Binds the screen first, because running a frame may leave another framebuffer bound. GL
    // gives the rows from the bottom up; they are left so, since these pictures are compared with
    // each other and not probed by position.
    std::vector<uint8_t> screenPixels() {
        std::vector<uint8_t> pixels(static_cast<size_t>(kScreen * kScreen * 4));
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen);
        GLState::readPixels(0, 0, kScreen, kScreen, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    GLuint stencil = 0;
};

// The 1 × 1 picture is stretched to 8 × 4 at (4, 2), so it covers x 4..12 and y 2..6. (11, 5) is
// its last pixel, while (12, 3) and (5, 6) are the first ones past the right and lower edges. The
// tint keeps red in its low byte, so 0x0000FF is red.
TEST_F(TraversalPixelTest, ScaledTintedBitmapCoversItsArea) {
    ContainerNode& root = container();
    BitmapNode& node = bitmap(root, whiteBitmap(), 1, 1);
    node.explicitWidth = 8;
    node.explicitHeight = 4;
    node.setX(4);
    node.setY(2);
    node.tint = 0x0000FF;
    draw(root);
    EXPECT_EQ(at(5, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(11, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(12, 3), kNone);
    EXPECT_EQ(at(5, 6), kNone);
}

TEST_F(TraversalPixelTest, ScrollRectScissorsAndScrolls) {
    ContainerNode& root = container();
    ContainerNode& clipped = container(&root);
    // The rectangle is in the container's own coordinates: it picks what shows and also shifts it,
    // so that its corner (4, 0) lands on the container's position (10, 10).
    clipped.scrollRect = Rect{4, 0, 8, 8};
    clipped.setX(10);
    clipped.setY(10);
    BitmapNode& left = bitmap(clipped, solid(1, 1, {255, 0, 0, 255}), 1, 1);
    left.explicitWidth = 8;
    left.explicitHeight = 8;
    BitmapNode& right = bitmap(clipped, whiteBitmap(), 1, 1);
    right.explicitWidth = 8;
    right.explicitHeight = 8;
    right.setX(8);
    draw(root);
    // Content 4..12 shows at 10..18: red 10..14, white 14..18, nothing past the window.
    EXPECT_EQ(at(11, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(15, 12), kWhite);
    EXPECT_EQ(at(19, 12), kNone);
    EXPECT_EQ(at(9, 12), kNone);
    EXPECT_EQ(at(12, 19), kNone);
    // A scissor left on would also limit the next frame's clear to the window.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(TraversalPixelTest, RotatedClipIsAStencilRectangle) {
    ContainerNode& root = container();
    ContainerNode& rotated = container(&root);
    rotated.setRotation(90);
    rotated.setX(24);
    rotated.maskRect = Rect{0, 0, 8, 8};
    BitmapNode& content = bitmap(rotated, whiteBitmap(), 1, 1);
    content.explicitWidth = 16;
    content.explicitHeight = 16;
    draw(root);
    // (x, y) goes to (24 − y, x): the clip covers x 16..24, y 0..8; the bitmap x 8..24, y 0..16.
    EXPECT_EQ(at(20, 4), kWhite);
    // This probe and the next lie inside the bitmap but outside the clip, one to the left and one
    // below, so it is the clip that leaves them empty.
    EXPECT_EQ(at(12, 4), kNone);
    EXPECT_EQ(at(20, 12), kNone);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(TraversalPixelTest, RotatedMaskNodeShowsOnlyUnderTheMask) {
    ContainerNode& root = container();
    BitmapNode& content = bitmap(root, whiteBitmap(), 1, 1);
    content.explicitWidth = 32;
    content.explicitHeight = 32;
    BitmapNode& mask = bitmap(root, whiteBitmap(), 1, 1);
    mask.explicitWidth = 12;
    mask.explicitHeight = 12;
    mask.setX(16);
    mask.setY(4);
    mask.setRotation(45);
    // The link is set on both ends: maskId on the content names its mask, and maskOwnerId keeps
    // the mask from being drawn as a picture of its own.
    content.maskId = mask.id;
    mask.maskOwnerId = content.id;
    draw(root);
    // A diamond hanging from (16, 4), about 17 wide and high.
    EXPECT_EQ(at(16, 12), kWhite);
    // The content covers 0..32 both ways, so the empty probes are the mask's work. The diagonal is
    // 12 × √2, about 17: the diamond runs from y 4 to 21 and, at its widest, from x 7.5 to 24.5.
    EXPECT_EQ(at(16, 2), kNone);
    EXPECT_EQ(at(4, 12), kNone);
    EXPECT_EQ(at(28, 12), kNone);
    EXPECT_EQ(at(16, 24), kNone);
}

TEST_F(TraversalPixelTest, BlurFilterSoftensTheEdges) {
    ContainerNode& root = container();
    BitmapNode& node = bitmap(root, whiteBitmap(), 1, 1);
    node.explicitWidth = 8;
    node.explicitHeight = 8;
    node.setX(12);
    node.setY(12);
    FilterRecord* blur = list.createFilter();
    blur->kind = static_cast<int32_t>(FilterKind::kBlur);
    blur->parseUniformNames("blur ");
    const float data[3] = {2, 4, 0};
    blur->setUniformData(data);
    // Room of 4 pixels on each side for the blur to spread into; the probe at (10, 16) lies 2
    // pixels outside the bitmap and needs it.
    blur->setPadding(4, 4, 4, 4);
    node.filterIds = {blur->id};
    draw(root);
    const Rgba inside = at(16, 16);
    const Rgba edge = at(12, 16);
    const Rgba outside = at(10, 16);
    // The bitmap covers 12..20 both ways. The limits are wide, since the exact values depend on
    // how the blur is sampled: nearly opaque in the middle, partly covered in the first column.
    EXPECT_GT(inside[3], 200);
    EXPECT_GT(edge[3], 40);
    EXPECT_LT(edge[3], 220);
    EXPECT_GT(outside[3], 0);  // spread past the bitmap
    EXPECT_EQ(at(16, 10)[3], 0);  // horizontal only
    EXPECT_EQ(at(2, 16), kNone);
    // Released last, because the node's filterIds name it for as long as the node is drawn.
    list.releaseFilterById(blur->id);
}

// The scene mixes what a cache could get wrong: tint, alpha, a scaled child, a scroll rect and a
// blend mode. It is drawn straight to the screen, then through a new cache, then from the filled
// cache.
TEST_F(TraversalPixelTest, CacheAsBitmapOnAndOffGiveTheSamePixels) {
    ContainerNode& root = container();
    ContainerNode& scene = container(&root);
    scene.setX(3);
    scene.setY(2);
    const int32_t white = whiteBitmap();
    const int32_t red = solid(2, 2, {200, 0, 0, 200});
    BitmapNode& back = bitmap(scene, white, 1, 1);
    back.explicitWidth = 20;
    back.explicitHeight = 20;
    back.tint = 0xFF8000;
    back.alpha = 0.75f;
    ContainerNode& inner = container(&scene);
    inner.setX(5);
    inner.setY(4);
    inner.setScaleX(1.5f);
    BitmapNode& over = bitmap(inner, red, 2, 2);
    over.explicitWidth = 8;
    over.explicitHeight = 6;
    over.alpha = 0.5f;
    ContainerNode& window = container(&scene);
    window.scrollRect = Rect{2, 2, 6, 6};
    window.setX(14);
    window.setY(12);
    BitmapNode& seen = bitmap(window, white, 1, 1);
    seen.explicitWidth = 10;
    seen.explicitHeight = 10;
    seen.blendMode = 1;
    draw(root);
    const std::vector<uint8_t> direct = screenPixels();
    scene.cacheAsBitmap = true;
    // Marks the cache as out of date, so the next frame draws the scene into it before showing it.
    scene.cacheDirty = true;
    renderer->beginFrame();
    draw(root);
    const std::vector<uint8_t> cached = screenPixels();
    ASSERT_EQ(direct.size(), cached.size());
    int differing = 0;
    // Counts bytes, not pixels. A difference of 1 is allowed, because going through a second
    // target rounds the colours once more.
    for (size_t i = 0; i < direct.size(); ++i) differing += std::abs(direct[i] - cached[i]) > 1;
    EXPECT_EQ(differing, 0);
    // Something was drawn, and the cached frame redraws from the cache only.
    EXPECT_GT(std::count(direct.begin(), direct.end(), 255), 100);
    renderer->beginFrame();
    draw(root);
    // Exact this time: both frames show the same stored cache, so there is no new rounding.
    EXPECT_EQ(screenPixels(), cached);
}

// A picture red over green, from an image (rows top first) and from a render buffer (rows bottom
// first), shows the same rows at its size, repeated past its height, clipped, and on a mesh.
TEST_F(TraversalPixelTest, RenderBufferPictureShowsTheRowsAnImageShows) {
    constexpr Rgba kRed{255, 0, 0, 255};
    constexpr Rgba kGreen{0, 255, 0, 255};
    std::vector<uint8_t> topFirst;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Rows 0 and 1 are red, rows 2 and 3 green, so a picture shown upside down differs in
            // each row.
            topFirst.insert(topFirst.end(), {static_cast<uint8_t>(row < 2 ? 255 : 0), static_cast<uint8_t>(row < 2 ? 0 : 255), 0, 255});
        }
    }
    std::vector<uint8_t> bottomFirst;
    for (int row = 3; row >= 0; --row) {
        // A row is 4 pixels of 4 bytes, so row r starts at byte r × 16. Row 3 goes in first, as a
        // render buffer keeps its lowest row first.
        bottomFirst.insert(bottomFirst.end(), topFirst.begin() + row * 16, topFirst.begin() + row * 16 + 16);
    }
    const int32_t image = bitmapOf(4, 4, topFirst);
    RenderBufferRecord* target = renderer->createRenderTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->resize(4, 4, 2048));
    GLState::bindTexture(GL_TEXTURE_2D, target->texture->name());
    // The rows go straight into the target's texture, with no drawing in between that could turn
    // them over.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    // The target's framebuffer was left bound; frames draw on what is bound when they run.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, screen);
    BitmapDataRef buffer = list.createBitmapData();
    buffer->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kRenderBuffer);
    // The bitmap data has no pixels of its own; it names the render buffer by kind and id.
    buffer->record->sourceId = target->id;
    bitmaps.push_back(buffer);

    struct Shape {
        const char* name;
        int32_t fillMode;  // -1: a mesh of the region
        float height;
        std::vector<Rgba> rows;  // from the top; the row below the last shows nothing
    };
    // Clipped is the case most easily missed: 2 of the 4 rows show and they must be the top ones,
    // red, while the first two rows stored in the render buffer are green. Repeated must start
    // again from the top row after 4, giving red for rows 4 and 5.
    const Shape shapes[] = {
        {"scaled", 0, 4, {kRed, kRed, kGreen, kGreen}},
        {"repeated", 1, 6, {kRed, kRed, kGreen, kGreen, kRed, kRed}},
        {"clipped", 2, 2, {kRed, kRed}},
        {"mesh", -1, 4, {kRed, kRed, kGreen, kGreen}},
    };
    for (const Shape& shape : shapes) {
        for (const int32_t source : {image, buffer->record->id}) {
            SCOPED_TRACE(std::string(shape.name) + (source == image ? " from an image" : " from a render buffer"));
            // A new root for each picture, so nothing from the previous one is drawn again.
            ContainerNode& root = container();
            DisplayNode* node = nullptr;
            if (shape.fillMode >= 0) {
                BitmapNode& made = bitmap(root, source, 4, 4);
                made.fillMode = shape.fillMode;
                made.explicitWidth = 4;
                made.explicitHeight = shape.height;
                node = &made;
            } else {
                auto& mesh = *static_cast<MeshNode*>(list.createNode(12));
                mesh.bitmapData = list.findBitmapData(source);
                mesh.region = TextureRegion{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
                mesh.vertices = {0, 0, 4, 0, 4, 4, 0, 4};
                // v is 0 at the top edge for both sources. The mesh data stays the same, so any
                // turning over for the render buffer has to happen in the renderer.
                mesh.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
                mesh.indices = {0, 1, 2, 0, 2, 3};
                root.addChildAt(&mesh, 0);
                node = &mesh;
            }
            node->setX(4);
            node->setY(4);
            renderer->beginFrame();
            draw(root);
            for (size_t row = 0; row < shape.rows.size(); ++row) {
                EXPECT_EQ(at(5, 4 + static_cast<int>(row)), shape.rows[row]) << "row " << row;
            }
            // The row just past the end must be empty: screen row 6 for clipped, row 10 for
            // repeated.
            EXPECT_EQ(at(5, 4 + static_cast<int>(shape.rows.size())), kNone);
        }
    }
}

}  // namespace
}  // namespace larch::nrtest
