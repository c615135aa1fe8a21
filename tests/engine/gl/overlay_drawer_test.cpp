// The overlay's texture after a small change: only the changed box is uploaded, and the frame is
// the one a texture uploaded whole gives.
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/overlay_drawer.h"
#include "platform/gles/gles.h"
#include "platform/ui/label.h"
#include "platform/ui/overlay.h"

#include "tests/support/ui_test_kit.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace larch {
namespace {

namespace ui = platform::ui;

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr double kScale = 2;

class OverlayDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kit.fonts);
        ASSERT_TRUE(gl.eglContext());
        gl.makeCurrent();
        layer.setSize(kWidth, kHeight);
        gl.attachDrawable(layer);
        auto window = ui::makeView<ui::Window>({10, 10, 100, 60});
        window->setBackgroundColor(ui::Color::rgb(240, 240, 240, 0.9));
        for (int i = 0; i < 6; i++) {
            auto label = ui::makeView<ui::Label>({5.0 + (i % 3) * 32, 8.0 + (i / 3) * 26, 30, 16});
            label->setText("00:0" + std::to_string(i));
            label->setTextColor(ui::Color::black());
            window->addSubview(label);
            labels.push_back(label);
        }
        windows.add(window);
    }
    void TearDown() override {
        gl.makeCurrent();
        GLState::current = nullptr;
    }

    // The game's frame (a dark blue clear) with the overlay's picture over it, read back.
    std::vector<uint8_t> drawWith(OverlayDrawer& drawer) {
        const ui::OverlayPicture* picture = compositor.picture();
        EXPECT_NE(picture, nullptr);
        if (!picture) return {};
        gl.makeCurrent();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFramebuffer());
        GLState::viewport(0, 0, kWidth, kHeight);
        GLState::clearColor(0, 0, 0.4f, 1);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        const auto f = [](double v) { return static_cast<float>(v * kScale); };
        drawer.draw(gl,
                    {picture->pixels.pixels, picture->pixels.width, picture->pixels.height, compositor.version(),
                     picture->opaqueTop, picture->opaqueRows, picture->changed, picture->changedSince, picture->opaqueLeft,
                     picture->opaqueColumns},
                    {{f(picture->area.minX()), f(picture->area.minY()), f(picture->area.size.width), f(picture->area.size.height)}},
                    kWidth, kHeight);
        std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return frame;
    }

    long wholePicture() {
        const ui::OverlayPicture* picture = compositor.picture();
        return picture ? static_cast<long>(picture->pixels.width) * picture->pixels.height : -1;
    }

    ui::testing::UiKit kit{"gl-overlay-drawer"};
    GLContext gl;
    platform::GLDrawable layer;
    ui::WindowStack windows{ui::Screen{ui::Rect{0, 0, 120, 80}, kScale, ui::Orientation::LandscapeRight, {}}};
    ui::OverlayCompositor compositor{windows, *kit.fonts, kit.images};
    std::vector<std::shared_ptr<ui::Label>> labels;
};

TEST_F(OverlayDrawerTest, ASmallChangeUploadsItsBoxAndDrawsAsAWholeUploadWould) {
    OverlayDrawer drawer;
    const std::vector<uint8_t> before = drawWith(drawer);
    EXPECT_EQ(drawer.lastUploadTexels(), wholePicture());

    labels[4]->setText("99:59");
    const std::vector<uint8_t> partial = drawWith(drawer);
    EXPECT_EQ(drawer.uploadCount(), 2);
    // The label's 60 x 32 pixels and the reach of its text around them (a 17 point line is taller
    // than the label), not the 200 x 120 of the picture.
    EXPECT_GT(drawer.lastUploadTexels(), 60 * 32);
    EXPECT_LE(drawer.lastUploadTexels(), (60 + 24) * (32 + 48));
    EXPECT_NE(partial, before) << "the new text shows";

    OverlayDrawer whole;
    const std::vector<uint8_t> reference = drawWith(whole);
    EXPECT_EQ(whole.lastUploadTexels(), wholePicture());
    EXPECT_TRUE(partial == reference) << "the frame differs from one drawn from a texture uploaded whole";

    // A drawer that missed a version has nothing to count the boxes from: all of it goes up.
    labels[0]->setText("77:41");
    compositor.picture();
    labels[1]->setText("77:42");
    const std::vector<uint8_t> caughtUp = drawWith(drawer);
    EXPECT_EQ(drawer.lastUploadTexels(), wholePicture());
    EXPECT_TRUE(caughtUp == drawWith(whole));

    // Boxes beyond the picture are cut to it.
    const ui::OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    const std::vector<ui::PixelBox> wild = {{-50, -50, 10, 10}, {190, 110, 900, 900}, {5, 5, 5, 40}};
    labels[2]->setText("77:43");
    compositor.picture();
    const uint64_t before43 = compositor.version() - 1;
    drawer.draw(gl,
                {picture->pixels.pixels, picture->pixels.width, picture->pixels.height, compositor.version(),
                 picture->opaqueTop, picture->opaqueRows, wild, before43},
                {{20, 20, static_cast<float>(picture->pixels.width), static_cast<float>(picture->pixels.height)}}, kWidth,
                kHeight);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(drawer.lastUploadTexels(), 10 * 10 + 10 * 10);

    drawer.releaseGL();
    whole.releaseGL();
}

TEST_F(OverlayDrawerTest, TheOpaqueBandWrittenWithoutBlendingShowsAsBlendingWould) {
    // Translucent margins beside an opaque panel: its columns go without blending.
    auto margins = ui::makeView<ui::Window>({0, 0, 120, 80});
    margins->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.5));
    auto panel = ui::makeView<ui::View>({30, 0, 60, 80});
    panel->setBackgroundColor(ui::Color::hex(0xAA6633));
    margins->addSubview(panel);
    windows.add(margins);
    const ui::OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->opaqueColumns, 120);
    ASSERT_EQ(picture->opaqueRows, 0);
    OverlayDrawer banded;
    const std::vector<uint8_t> frame = drawWith(banded);

    // The same picture told it has no opaque pixels: all of it blended.
    OverlayDrawer blended;
    gl.makeCurrent();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFramebuffer());
    GLState::clearColor(0, 0, 0.4f, 1);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    const auto f = [](double v) { return static_cast<float>(v * kScale); };
    blended.draw(gl, {picture->pixels.pixels, picture->pixels.width, picture->pixels.height, compositor.version(), 0, 0, {}, 0, 0, 0},
                 {{f(picture->area.minX()), f(picture->area.minY()), f(picture->area.size.width), f(picture->area.size.height)}},
                 kWidth, kHeight);
    std::vector<uint8_t> reference(frame.size());
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, reference.data());
    EXPECT_TRUE(frame == reference);
    // Margin and panel as they should be: half black over the game's blue, and the panel.
    const auto at = [&](int x, int y) { return &frame[(static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4]; };
    EXPECT_NEAR(at(4, 80)[2], 51, 2);
    EXPECT_EQ(at(120, 80)[0], 0xAA);
    banded.releaseGL();
    blended.releaseGL();
}

}  // namespace
}  // namespace larch
