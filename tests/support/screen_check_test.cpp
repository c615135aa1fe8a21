// The screen check catches each fault it was built for on a small card, and passes the mended card.
#include "tests/support/screen_check.h"
#include "tests/support/ui_test_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace ui = platform::ui;
using ui::testing::ScreenRule;

namespace {

// A grey page with a white card on a 667 x 375 screen at 2x; a picture "dot" (a dark disc), a
// picture "blank" (all transparent), a picture "plate" (an orange box in a deep border), a picture
// "bag" (a flat red disc 64 wide), a picture "ticket" (120 x 40, a red stub on a light body) and a
// picture "banner" (96 x 32, stripes and a band across them, a drawing that shows when pulled out
// of shape) in the art folder.
struct CardStage : ui::testing::UiKit {
    // Members are built before this body in the order they are declared (windows, window, card),
    // so the body can join them into a tree. The pictures must be written here, before a builder
    // names one of them in setImage.
    CardStage() : UiKit("screen-check") {
        window->setBackgroundColor(ui::Color::hex(0xF4F4F4));
        windows.add(window);
        card->setBackgroundColor(ui::Color::white());
        window->addSubview(card);
        writePicture("dot", 0xFF203040);
        writePicture("blank", 0x00000000);
        writePlate();
        // Pixels less than 30 from the centre (32, 32) are opaque red and the rest fully clear, so
        // the drawn part has one colour and a clear margin.
        writeArt("bag", 64, 64, [](int x, int y) -> uint32_t { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? 0xFFE0342A : 0; });
        // A ticket: a red stub 40 wide, a light body, a dark border.
        writeArt("ticket", 120, 40, [](int x, int y) -> uint32_t {
            // The border is tested first, so the red stub is seen from x = 2 to 39 and the light
            // body from x = 40 to 117. The change of colour at x = 40 is what the cap inset case
            // stretches or spares.
            if (x < 2 || y < 2 || x >= 118 || y >= 38) return 0xFF6A2A1A;
            return x < 40 ? 0xFFE0342A : 0xFFFFF1EC;
        });
        writeArt("banner", 96, 32, [](int x, int y) -> uint32_t {
            // Rows 13 to 19 are tested before the stripes, so the band runs unbroken across them.
            // Elsewhere columns 0 to 7 are red, 8 to 15 blue, and so on.
            if (y > 12 && y < 20) return 0xFFFFD75A;
            return (x / 8) % 2 ? 0xFF2A6FDB : 0xFFE0342A;
        });
    }

    // A picture of `w` x `h` pixels whose pixel (x, y) is `argb(x, y)`.
    void writeArt(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& argb) {
        // Four bytes a pixel, all zero at first. The cast comes after w * h, so the product itself
        // is still worked out as an int.
        ui::RgbaPixels art{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h) * 4)};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The colour comes in as ARGB and is stored as R, G, B, A: 0xFFE0342A becomes the
                // bytes E0, 34, 2A, FF. Each cast keeps the low eight bits of the shifted value.
                const uint32_t c = argb(x, y);
                uint8_t* p = &art.pixels[static_cast<size_t>(y * w + x) * 4];
                p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c), p[3] = static_cast<uint8_t>(c >> 24);
            }
        // A failed write marks the test as failed but returns from this method only, so the
        // constructor goes on. The assertion sits in a void method because gtest's fatal
        // assertions cannot be used in a constructor.
        ASSERT_TRUE(ui::Renderer::writePng(art, folder.path() / (name + ".png")));
    }

    // Draws an opaque box with a rim 3 pixels deep around one flat fill. The plain-picture case
    // for the banner expects that fill in its text as #FF8C5AFF, so a new fill colour needs a new
    // expected text there.
    void writePlate() {
        constexpr int w = 150, h = 50, border = 3;
        ui::RgbaPixels art{w, h, std::vector<uint8_t>(w * h * 4)};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // With w = 150 and h = 50 the rim is columns 0 to 2 and 147 to 149, and rows 0 to
                // 2 and 47 to 49.
                const bool edge = x < border || y < border || x >= w - border || y >= h - border;
                const uint32_t rgb = edge ? 0xC8431E : 0xFF8C5A;
                uint8_t* p = &art.pixels[static_cast<size_t>(y * w + x) * 4];
                p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb), p[3] = 255;
            }
        ASSERT_TRUE(ui::Renderer::writePng(art, folder.path() / "plate.png"));
    }

    // Draws a disc of one colour on a clear 24 x 24 square. The alpha of `argb` applies inside the
    // disc only, so 0x00000000 gives a file that exists and loads but has no visible pixel.
    void writePicture(const std::string& name, uint32_t argb) {
        ui::RgbaPixels art{24, 24, std::vector<uint8_t>(24 * 24 * 4)};
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++) {
                // The squared distance from (12, 12) must be below 100, so on the middle row the
                // disc runs from x = 3 to 21.
                const bool in = (x - 12) * (x - 12) + (y - 12) * (y - 12) < 100;
                uint8_t* p = &art.pixels[static_cast<size_t>(y * 24 + x) * 4];
                p[0] = static_cast<uint8_t>(argb >> 16), p[1] = static_cast<uint8_t>(argb >> 8), p[2] = static_cast<uint8_t>(argb);
                p[3] = in ? static_cast<uint8_t>(argb >> 24) : 0;
            }
        ASSERT_TRUE(ui::Renderer::writePng(art, folder.path() / (name + ".png")));
    }

    // Adds the label to the card, so `frame` is in the card's coordinates: a label at (20, 20)
    // lies at (153, 80) on the screen. A test that needs a label in another parent builds it by
    // hand.
    std::shared_ptr<ui::Label> label(const ui::Rect& frame, std::string text, const ui::Color& colour) {
        auto l = ui::makeView<ui::Label>(frame);
        l->setText(std::move(text));
        l->setFont("DejaVu Sans", 15);
        l->setTextColor(colour);
        card->addSubview(l);
        return l;
    }

    // Each button made here has the same id, which the expected texts of the rule cases look for,
    // so a card should hold one such button at most. `frame` is in the coordinates of `parent`,
    // which may be the card, the window, a row or a scroll view.
    std::shared_ptr<ui::Button> button(ui::View& parent, const ui::Rect& frame, std::string title) {
        auto b = ui::makeView<ui::Button>(frame);
        b->setAccessibilityId("card.ok");
        b->setTitle(std::move(title));
        b->setTitleColor(ui::Color::hex(0x4988FD));
        parent.addSubview(b);
        return b;
    }

    // Draws the windows anew on each call and hands the checker both the pixels and the view tree
    // they came from. A test can therefore change the stage and call this again, and the two
    // always describe the same state.
    std::vector<ui::testing::ScreenFinding> check() {
        const ui::RgbaPixels shown = renderer.renderScreen(windows);
        return ui::testing::checkScreen(windows, shown, *fonts, images);
    }

    // The last field, left empty here, holds the unsafe insets. DrawingInTheUnsafeStrips swaps in
    // screens that fill it.
    ui::WindowStack windows{ui::Screen{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}}};
    std::shared_ptr<ui::Window> window = ui::makeView<ui::Window>(ui::Rect{0, 0, 667, 375});
    // The card covers x 133 to 533 and y 60 to 315 of the screen. The expected texts give screen
    // coordinates, so moving the card changes the numbers in many rule cases.
    std::shared_ptr<ui::View> card = ui::makeView<ui::View>(ui::Rect{133, 60, 400, 255});
};

// Gives one indented line for each finding and an empty string for none, to be added to an
// assertion's message.
std::string listed(const std::vector<ui::testing::ScreenFinding>& findings) {
    std::string text;
    for (const auto& f : findings) text += "\n  " + ui::testing::describeFinding(f);
    return text;
}

// A button docked half past an edge of the screen while `docked`, as a floating button waits at the side.
class DockingButton : public ui::Button {
public:
    // Open to change, so that one rule case can keep the frame and switch only this answer.
    bool docked = true;
    // Checker::dockedHalfShown asks this first; on false the button gets no leave to lie past the
    // edge, wherever its centre is.
    bool dockedAtEdge() const override { return docked; }
};

// One fault with the means to build it and its mended twin. The two forms should differ in nothing
// but the fault, so that a pass of the mended form shows the rule reacts to that fault and not to
// the rest of the card.
struct RuleCase {
    const char* fault;
    ScreenRule rule;
    // Builds the card with the fault, or (mended) in its sound form.
    std::function<void(CardStage&, bool mended)> build;
    // In the finding's text.
    std::string names;
    // gtest finds this through the argument's type and prints the fault's words for a failing
    // parameter, in place of the raw bytes of the struct.
    friend void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.fault; }
};

// Holds no stage of its own, since the test needs two fresh ones.
class ScreenCheckRule : public testing::TestWithParam<RuleCase> {};

// Builds the same case twice: the faulty form must give exactly one finding with the expected rule
// and text, and the mended form none at all. A case whose card trips a second rule by accident
// fails as well.
TEST_P(ScreenCheckRule, CatchesItsFaultAndPassesTheMendedForm) {
    const RuleCase& c = GetParam();
    {
        // The inner scope ends this stage before the mended one is made, so nothing of the faulty
        // card carries over and the two stages, which give UiKit the same name, do not live at
        // once.
        CardStage stage;
        c.build(stage, false);
        const auto findings = stage.check();
        // Must stop the test when it fails, since the lines below read findings[0].
        ASSERT_EQ(findings.size(), 1u) << c.fault << listed(findings);
        EXPECT_EQ(findings[0].rule, c.rule) << listed(findings);
        // Looks for a part of the description, so a case can name only the words that matter to
        // it.
        EXPECT_NE(ui::testing::describeFinding(findings[0]).find(c.names), std::string::npos) << listed(findings);
    }
    CardStage stage;
    c.build(stage, true);
    const auto findings = stage.check();
    EXPECT_TRUE(findings.empty()) << c.fault << " mended:" << listed(findings);
}

// A 75 x 26 button picture at 2x, orange in a deep rim, its ends rounded by `radius` points.
void writeRoundedButton(CardStage& s, const std::string& name, double radius) {
    // Takes `radius` in points and draws two pixels to the point, hence 150 x 52 pixels. The
    // radius may be 13 at most, half the height of 26: above that the lower bound of the second
    // clamp would exceed its upper bound, which std::clamp does not allow.
    s.writeArt(name + "@2x", 150, 52, [radius](int px, int py) -> uint32_t {
        // The centre of the pixel in points: pixel 0 lies at 0.25, pixel 1 at 0.75.
        const double x = (px + 0.5) / 2, y = (py + 0.5) / 2;
        // The nearest point of the inner rectangle that is left when `radius` is taken off each
        // side. In a corner it is the centre of the arc; beside a straight edge it is level with
        // the pixel.
        const double cx = std::clamp(x, radius, 75 - radius), cy = std::clamp(y, radius, 26 - radius);
        // Distance past the rounded outline, negative inside it. For pixel (0, 0) and radius 13
        // the nearest point is (13, 13), the distance about 18.03 and the result about 5.03, so
        // the corner is clear. In the middle of the top row at radius 5 it is 4.75 - 5 = -0.25,
        // which is rim.
        const double out = std::hypot(x - cx, y - cy) - radius;
        if (out > 0) return 0;
        const bool rim = out > -1.5 || x < 1.5 || y < 1.5 || x > 73.5 || y > 24.5;
        return rim ? 0xFFB8501A : 0xFFFFB23A;
    });
}

// Frames in the builders are in the parent's coordinates and the expected texts in the screen's: a
// card button at (140, 100) is reported at (273, 160). When a frame changes, the numbers in its
// text must follow.
const RuleCase kRuleCases[] = {
    {"a title run into the rounded ends of its button", ScreenRule::RoundedEnd,
     [](CardStage& s, bool mended) {
         // Radius 13 makes each end a half circle and leaves 75 - 26 = 49 points of straight top
         // edge; radius 5 leaves 65. Title, font and frame stay the same, so the shape of the
         // picture alone decides.
         writeRoundedButton(s, "round-ends", mended ? 5 : 13);
         auto b = s.button(*s.card, {140, 100, 75, 26}, "代金券规则");
         b->setFont("DejaVu Sans", 14);
         b->setTitleColor(ui::Color::hex(0x4A1E00));
         b->setBackgroundImage(s.images, "round-ends");
     },
     "rounded-end: Button 'card.ok' \"代金券规则\""},
    {"white title on a white card", ScreenRule::NotVisible,
     [](CardStage& s, bool mended) {
         auto b = s.button(*s.card, {140, 100, 120, 40}, "获取验证码");
         // Replaces the blue that the helper set; white on the card's white leaves no pixel of the
         // title to tell apart.
         b->setTitleColor(mended ? ui::Color::hex(0x4988FD) : ui::Color::white());
     },
     "not-visible: Button 'card.ok' \"获取验证码\" at (273, 160, 120, 40)"},
    {"black label on a dark dimmed backdrop", ScreenRule::NotVisible,
     [](CardStage& s, bool mended) {
         s.card->setBackgroundColor(ui::Color::hex(0x172F46));
         s.label({20, 20, 300, 30}, "服务器维护通知", mended ? ui::Color::white() : ui::Color::black());
     },
     "not-visible: Label \"服务器维护通知\""},
    {"a picture name with no file", ScreenRule::MissingPicture,
     [](CardStage& s, bool mended) {
         auto image = ui::makeView<ui::ImageView>(ui::Rect{20, 20, 24, 24});
         image->setImage(s.images, mended ? "dot" : "hv_switch_on.png");
         s.card->addSubview(image);
     },
     "no picture \"hv_switch_on.png\""},
    {"a picture that draws nothing", ScreenRule::NotVisible,
     [](CardStage& s, bool mended) {
         auto image = ui::makeView<ui::ImageView>(ui::Rect{20, 20, 24, 24});
         // Both files exist, so this is not a missing picture: "blank" loads and draws only clear
         // pixels, and the fault shows in the rendered screen.
         image->setImage(s.images, mended ? "dot" : "blank");
         s.card->addSubview(image);
     },
     "ImageView [blank]"},
    {"a button picture with no file", ScreenRule::MissingPicture,
     [](CardStage& s, bool mended) {
         // The empty title leaves the picture as the button's only content.
         auto b = s.button(*s.card, {20, 20, 40, 40}, "");
         b->setImage(s.images, mended ? "dot" : "hv_eye_close");
     },
     "Button 'card.ok' [hv_eye_close]"},
    {"a button half off the screen", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) { s.button(*s.window, {mended ? 560.0 : 620.0, 300, 100, 44}, "支付"); },
     "lies partly off the screen"},
    {"a docked button more than half past the screen's edge", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) {
         // At x = 637 the centre is 637 + 30 = 667, right on the screen's edge, which
         // dockedHalfShown accepts. At 647 the centre is 677, ten points past it. The button lies
         // wholly inside the screen from top to bottom in both forms, as docking at a side
         // requires.
         auto b = ui::makeView<DockingButton>(ui::Rect{mended ? 637.0 : 647.0, 30, 60, 90});
         b->setAccessibilityId("card.dock");
         b->setBackgroundColor(ui::Color::hex(0x4988FD));
         s.window->addSubview(b);
     },
     "Button 'card.dock' at (647, 30, 60, 90): lies partly off the screen"},
    {"a button half past the screen's edge that is not docked there", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) {
         // The frame is the accepted one of the case above; only the answer of dockedAtEdge
         // differs.
         auto b = ui::makeView<DockingButton>(ui::Rect{637, 30, 60, 90});
         b->setAccessibilityId("card.dock");
         b->setBackgroundColor(ui::Color::hex(0x4988FD));
         b->docked = mended;
         s.window->addSubview(b);
     },
     "Button 'card.dock' at (637, 30, 60, 90): lies partly off the screen"},
    {"a button under an overlay that takes the tap", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) {
         s.button(*s.card, {140, 100, 120, 40}, "确定");
         // Spans the whole button but has no background, so the button stays visible and only the
         // tap is at fault. The reported point is the first that checkReach tries, a sixth of the
         // way in: 273 + 120 / 6 = 293 and 160 + 40 / 6 = 166.7.
         auto overlay = ui::makeView<ui::View>(ui::Rect{100, 80, 200, 60});
         overlay->setAccessibilityId("card.tip");
         // Mended, it lets touches through to what lies below it.
         overlay->setTouchesPassThrough(mended);
         s.card->addSubview(overlay);
     },
     "covered at (293, 166.7) by View 'card.tip'"},
    {"a button outside its scroll view's content", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) {
         auto scroll = ui::makeView<ui::ScrollView>(ui::Rect{0, 0, 400, 200});
         // The button spans y 240 to 280 of the content: inside a height of 300, outside one of
         // 200. In the mended form it lies below the part shown now, so checkReach skips its
         // sample points and the reachable area alone decides.
         scroll->setContentSize({400, mended ? 300.0 : 200.0});
         s.card->addSubview(scroll);
         s.button(*scroll, {140, 240, 120, 40}, "确定");
     },
     "in its scroll view, which shows only"},
    {"a button outside the box of its superview", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) {
         // The button spans y 20 to 60 of the row. At a height of 30 its top sample points, at y
         // 26.7, still lie in the row, and the middle ones at y 40 miss it. The row does not clip,
         // so the button is drawn whole all the same.
         auto row = ui::makeView<ui::View>(ui::Rect{0, 0, 400, mended ? 80.0 : 30.0});
         s.card->addSubview(row);
         s.button(*row, {140, 20, 120, 40}, "确定");
     },
     "it lies outside View at (133, 60, 400, 30)"},
    {"a label too narrow for its text", ScreenRule::TextCut,
     [](CardStage& s, bool mended) {
         auto l = s.label({20, 20, 60, 30}, "立即认证领取奖励", ui::Color::hex(0x333333));
         // Sizes the label by the same fonts the check is given, so the measured width and the
         // checked width agree.
         if (mended) l->sizeToFit(*s.fonts);
     },
     "text-cut: Label \"立即认证领取奖励\""},
    {"a field too low for the line it draws", ScreenRule::TextCut,
     [](CardStage& s, bool mended) {
         auto f = ui::makeView<ui::TextField>(ui::Rect{20, 20, 200, mended ? 36.0 : 12.0});
         f->setFont("DejaVu Sans", 17);
         f->setText("player01");
         s.card->addSubview(f);
     },
     "text-cut: TextField"},
    {"a label cut by a clipping superview", ScreenRule::TextCut,
     [](CardStage& s, bool mended) {
         // Set in both forms, so the place of the label decides: from x = 385 only 15 points are
         // left before the card's edge at 400.
         s.card->setClipsToBounds(true);
         s.label({mended ? 20.0 : 385.0, 20, 150, 30}, "余额", ui::Color::hex(0x333333));
     },
     "is cut to"},
    {"a truncating title sized wider than the screen, its ellipsis past the edge", ScreenRule::TextCut,
     [](CardStage& s, bool mended) {
         // From x = 153 on the screen a width of 700 ends at 853, past the edge at 667, and the
         // ellipsis at the end of the line goes with it. A width of 360 ends at 513, where the
         // ellipsis can be seen and the truncation counts as asked for.
         auto l = s.label({20, 20, mended ? 360.0 : 700.0, 30}, std::string(60, 'W'), ui::Color::hex(0x333333));
         l->setLineBreakMode(ui::LineBreakMode::TruncateTail);
     },
     "text-cut: Label \"WWWW"},
    {"a title in a list that scrolls only up and down, sized past the screen's right edge", ScreenRule::TextCut,
     [](CardStage& s, bool mended) {
         auto list = ui::makeView<ui::ScrollView>(ui::Rect{0, 0, 400, 200});
         // As wide as the list itself, so there is no sideways scroll that could bring the end of
         // the title into view.
         list->setContentSize({400, 600});
         s.card->addSubview(list);
         auto l = ui::makeView<ui::Label>(ui::Rect{20, 20, mended ? 360.0 : 700.0, 30});
         l->setText(std::string(60, 'W'));
         l->setFont("DejaVu Sans", 15);
         l->setTextColor(ui::Color::hex(0x333333));
         l->setLineBreakMode(ui::LineBreakMode::TruncateTail);
         list->addSubview(l);
     },
     "text-cut: Label \"WWWW"},
    {"a count running under a button added after it", ScreenRule::Overlap,
     [](CardStage& s, bool mended) {
         // Added before the button, so the button is drawn over it. From x = 170 the text runs
         // past the button's left edge at 200; from 100 the whole label ends at 160.
         s.label({mended ? 100.0 : 170.0, 30, 60, 20}, "X0 X0", ui::Color::hex(0x333333));
         auto b = s.button(*s.card, {200, 25, 90, 30}, "代金券规则");
         b->setBackgroundColor(ui::Color::hex(0x6137E7), ui::kControlNormal);
         b->setTitleColor(ui::Color::white());
     },
     "overlap: Label \"X0 X0\" at (303, 90, 60, 20): its text at"},
    {"a subtitle running across the edge of a picture beside it", ScreenRule::Overlap,
     [](CardStage& s, bool mended) {
         auto box = ui::makeView<ui::View>(ui::Rect{250, 10, 120, 80});
         box->setBackgroundColor(ui::Color::hex(0xF8C057));
         box->setAccessibilityId("card.box");
         s.card->addSubview(box);
         // The box begins at x = 250. A label 300 wide ends at 320, inside the box; one 220 wide
         // ends at 240, short of it. The narrow form also asks for truncation, so that its
         // shortened text is not reported as cut.
         s.label({20, 40, mended ? 220.0 : 300.0, 20}, "活动期间充值即可领取对应档位的福袋", ui::Color::hex(0x333333))
             ->setLineBreakMode(mended ? ui::LineBreakMode::TruncateTail : ui::LineBreakMode::WordWrap);
     },
     "runs across the edge of View 'card.box'"},
    {"a rule text running under a half-transparent button laid over it", ScreenRule::Overlap,
     [](CardStage& s, bool mended) {
         s.label({mended ? 20.0 : 150.0, 40, 200, 20}, "每日登录即可领取奖励", ui::Color::hex(0x333333));
         // Half see-through, as the account's floating button docks over what lies below it.
         auto floating = ui::makeView<ui::Button>(ui::Rect{400, 90, 60, 90});
         floating->setAccessibilityId("card.float");
         floating->setBackgroundColor(ui::Color::hex(0x6137E7), ui::kControlNormal);
         floating->setAlpha(0.5);
         s.window->addSubview(floating);
     },
     "runs under Button 'card.float'"},
    {"a password field running under its eye button", ScreenRule::Overlap,
     [](CardStage& s, bool mended) {
         // The field ends at 20 + 260 = 280, the right edge of the eye button, or at 246, four
         // points before the button begins.
         auto field = ui::makeView<ui::TextField>(ui::Rect{20, 60, mended ? 226.0 : 260.0, 36});
         field->setAccessibilityId("card.password");
         field->setPlaceholder("请输入新密码");
         s.card->addSubview(field);
         auto eye = ui::makeView<ui::Button>(ui::Rect{250, 60, 30, 36});
         eye->setImage(s.images, "dot");
         s.card->addSubview(eye);
     },
     "overlap: TextField 'card.password'"},
    {"a banner drawn as a bare box with nothing on it", ScreenRule::PlainPicture,
     [](CardStage& s, bool mended) {
         // The box has the picture's own size of 150 x 50, so the plate is not stretched and no
         // second rule applies.
         auto banner = ui::makeView<ui::ImageView>(ui::Rect{230, 10, 150, 50});
         banner->setImage(s.images, "plate");
         banner->setAccessibilityId("card.banner");
         s.card->addSubview(banner);
         // A text lying wholly on the plate is what turns the bare box into a banner with content.
         if (mended) s.label({250, 20, 110, 30}, "福利转盘", ui::Color::white());
     },
     "plain-picture: ImageView 'card.banner' [plate] at (363, 70, 150, 50): its picture is one colour, #FF8C5AFF"},
    {"a draw button drawn as a bare box without a title", ScreenRule::PlainPicture,
     [](CardStage& s, bool mended) {
         auto b = s.button(*s.card, {140, 150, 150, 50}, mended ? "点击抽奖" : "");
         b->setBackgroundImage(s.images, "plate", ui::kControlNormal);
         b->setTitleColor(ui::Color::hex(0x8F3E0D));
     },
     "plain-picture: Button 'card.ok'"},
    {"a price its scroll view slides under the navigation bar", ScreenRule::Overlap,
     [](CardStage& s, bool mended) {
         auto scroll = ui::makeView<ui::ScrollView>(ui::Rect{0, 64, 667, 251});
         // Leaves 500 - 251 = 249 points to scroll, so the offset of 62.75 below is one the player
         // can reach.
         scroll->setContentSize({667, 500});
         s.window->addSubview(scroll);
         auto price = ui::makeView<ui::Label>(ui::Rect{15, 40, 160, 34});
         price->setAccessibilityId("card.price");
         price->setText("36平台币");
         price->setFont("DejaVu Sans", 26);
         price->setTextColor(ui::Color::hex(0xFF5A3C));
         scroll->addSubview(price);
         // Scrolled, only the feet of its glyphs show below the bar.
         scroll->setContentOffset({0, mended ? 0.0 : 62.75});
         // Added after the scroll view and given a solid fill, so it hides what slides under it.
         // The text runs from y 42.75 to 73.75 on the screen and the bar ends at 64, which leaves
         // 9.75 of 31 points, the 31.5% in the expected text.
         auto bar = ui::makeView<ui::NavigationBar>(ui::Rect{0, 0, 667, 64});
         bar->setBackgroundColor(ui::Color::white());
         s.window->addSubview(bar);
     },
     "its text at (15, 42.8, 112, 31) is slid under NavigationBar at (0, 0, 667, 64) by its scroll view: 31.5% of its height "
     "shows below the bar"},
    {"a card picture stretched to a low box", ScreenRule::StretchedPicture,
     [](CardStage& s, bool mended) {
         // The picture is 3 times as wide as high. A box of 300 x 40 is 7.5 times as wide as high,
         // and 7.5 / 3 gives the 2.5 in the text; 300 x 100 keeps the ratio of 3.
         auto picture = ui::makeView<ui::ImageView>(ui::Rect{20, 20, 300, mended ? 100.0 : 40.0});
         picture->setImage(s.images, "banner");
         picture->setAccessibilityId("card.picture");
         s.card->addSubview(picture);
     },
     "stretched-picture: ImageView 'card.picture' [banner] at (153, 80, 300, 40): its picture of 96 x 32 pt is drawn into "
     "300 x 40, 2.5 times as wide for its height as it is"},
    {"a ticket stretched through its stub by its cap insets", ScreenRule::StretchedPicture,
     [](CardStage& s, bool mended) {
         // Insets run top, left, bottom, right. Caps of 20 and 30 leave the band x 20 to 90, 70
         // wide, to fill 300 - 50 = 250 points: 3.6 times, across the stub's edge at 40. Caps of
         // 50 and 10 leave x 50 to 110, stretched 4 times, yet each row of that band has one
         // colour, so nothing looks pulled.
         auto ticket = ui::makeView<ui::ImageView>(ui::Rect{20, 20, 300, 40});
         // The band between the caps: across the stub's edge, or in the plain body past it.
         ticket->setImage(s.images, "ticket", mended ? ui::Insets{0, 50, 0, 10} : ui::Insets{0, 20, 0, 30});
         ticket->setAccessibilityId("card.ticket");
         s.card->addSubview(ticket);
     },
     "stretched-picture: ImageView 'card.ticket' [ticket] at (153, 80, 300, 40): its cap insets stretch x 20 to 90 of its "
     "picture of 120 x 40 pt 3.6 times across, and that band is not one colour along the stretch"},
    {"a bag drawn as a flat disc under a strip laid across its edge", ScreenRule::PlainPicture,
     [](CardStage& s, bool mended) {
         auto bag = ui::makeView<ui::ImageView>(ui::Rect{150, 20, 64, 64});
         bag->setImage(s.images, mended ? "banner" : "bag");
         // Matters to the mended form: the 96 x 32 banner is fitted into the square box at its own
         // ratio, where filling the box would pull it out of shape.
         bag->setContentMode(ui::ContentMode::AspectFit);
         bag->setAccessibilityId("card.bag");
         s.card->addSubview(bag);
         // The amount strip over its lower edge and wider than it: laid across it, not on it.
         auto strip = ui::makeView<ui::View>(ui::Rect{130, 66, 104, 24});
         strip->setBackgroundColor(ui::Color::hex(0xF8D9A0));
         s.card->addSubview(strip);
         // Takes the strip's bounds, not its frame, because the label becomes a child of the strip
         // and the text is centred in the strip's own coordinates.
         auto amount = ui::makeView<ui::Label>(strip->bounds());
         amount->setText("累计充值98元");
         amount->setFont("DejaVu Sans", 13);
         amount->setAlignment(ui::TextAlignment::Center);
         amount->setTextColor(ui::Color::hex(0x7F5F45));
         strip->addSubview(amount);
     },
     "plain-picture: ImageView 'card.bag' [bag] at (283, 80, 64, 64): its picture is one colour, #E0342AFF"},
    // A form laid whole over a page's control hides it: the player neither sees nor reaches it.
    // Through a gap in the form the control shows and a tap there goes to the form.
    {"a button seen through a gap in a form laid over it", ScreenRule::Unreachable,
     [](CardStage& s, bool mended) {
         auto b = s.button(*s.card, {140, 100, 120, 40}, "");
         b->setBackgroundColor(ui::Color::hex(0x6137E7), ui::kControlNormal);
         // Has no fill of its own, so the gap between its sheets shows the button while a tap
         // there still lands on the form.
         auto form = ui::makeView<ui::View>(ui::Rect{100, 80, 200, 80});
         form->setAccessibilityId("card.form");
         s.card->addSubview(form);
         // The sheets cover y 0 to 30 and 40 to 80 of the form, which leaves a gap at y 110 to 120
         // of the card, across the button's 100 to 140. Mended, the second sheet starts at 30 and
         // closes it. The first sample point, at y 106.7, falls on the upper sheet, so the
         // expected text names a view inside the form.
         for (const ui::Rect& part : {ui::Rect{0, 0, 200, 30}, ui::Rect{0, mended ? 30.0 : 40.0, 200, mended ? 50.0 : 40.0}}) {
             auto sheet = ui::makeView<ui::View>(part);
             sheet->setBackgroundColor(ui::Color::white());
             form->addSubview(sheet);
         }
     },
     "unreachable: Button 'card.ok' at (273, 160, 120, 40): covered at (293, 166.7) by View inside 'card.form'"},
    // Hidden under a sheet that lets taps through, the button still takes the taps the player
    // aims at the sheet.
    {"a button hidden under a sheet that lets its taps through", ScreenRule::Overlap,
     [](CardStage& s, bool mended) {
         s.button(*s.card, {140, 100, 120, 40}, "确定");
         auto sheet = ui::makeView<ui::View>(ui::Rect{100, 80, 200, 80});
         sheet->setAccessibilityId("card.sheet");
         sheet->setBackgroundColor(ui::Color::white());
         // Mended, the sheet keeps the taps that land on it, so the hidden button no longer
         // answers for it. The picture on the screen is the same in both forms.
         sheet->setUserInteractionEnabled(mended);
         s.card->addSubview(sheet);
     },
     "runs under View 'card.sheet'"},
};

// Makes one test for each row of the table, so a new row needs no further code. Without this line
// the parameterised test has no parameters to run with.
INSTANTIATE_TEST_SUITE_P(Faults, ScreenCheckRule, testing::ValuesIn(kRuleCases));

// Drawing in the strips of a screen's unsafe area: beside a landscape cutout and under a portrait
// notch all drawing but a backdrop from edge to edge; over the home indicator only a control, and
// not one its scroll view can bring out of the strip.
TEST(ScreenCheck, DrawingInTheUnsafeStrips) {
    struct Case {
        const char* name;
        ui::Screen screen;
        std::function<void(CardStage&, ui::View& page)> build;
        std::string found;  // empty: nothing found
    };
    // The insets run top, left, bottom, right: here 44 points at each side and 21 at the bottom,
    // and on the tall screen 44 at the top and 34 at the bottom.
    const ui::Screen wide{{0, 0, 812, 375}, 3, ui::Orientation::LandscapeRight, {0, 44, 21, 44}};
    const ui::Screen tall{{0, 0, 375, 812}, 3, ui::Orientation::Portrait, {44, 0, 34, 0}};
    // Adds to the given page and not to the card, which the loop below takes off the window.
    const auto title = [](CardStage& s, ui::View& on, const ui::Rect& frame) {
        auto l = ui::makeView<ui::Label>(frame);
        l->setAccessibilityId("page.title");
        l->setText("消息中心");
        l->setFont("DejaVu Sans", 17);
        l->setAlignment(ui::TextAlignment::Center);
        on.addSubview(l);
        (void)s;
    };
    // On the tall screen the strips are y 0 to 44 and y 778 to 812. The title at y 28 to 58
    // reaches into the upper one and the one at y 52 does not; the button at y 770 to 810 reaches
    // into the lower one.
    const Case cases[] = {
        {"a title under the notch", tall, [&](CardStage& s, ui::View& page) { title(s, page, {0, 28, 375, 30}); },
         "unsafe-area: Label 'page.title' \"消息中心\" at (0, 28, 375, 30): draws at"},
        {"a title below the notch", tall, [&](CardStage& s, ui::View& page) { title(s, page, {0, 52, 375, 30}); }, ""},
        {"a bar's backdrop under the notch", tall,
         [](CardStage&, ui::View& page) {
             // Spans the full width of the screen and draws no text of its own, which makes it a
             // backdrop and not content under the notch.
             auto bar = ui::makeView<ui::View>(ui::Rect{0, 0, 375, 88});
             bar->setBackgroundColor(ui::Color::hex(0x6137E7));
             page.addSubview(bar);
         },
         ""},
        {"a title beside the cutout", wide, [&](CardStage& s, ui::View& page) { title(s, page, {20, 100, 80, 30}); },
         "unsafe-area: Label 'page.title' \"消息中心\" at (20, 100, 80, 30): draws at"},
        {"a button over the home indicator", tall,
         [](CardStage& s, ui::View& page) { s.button(page, {15, 770, 345, 40}, "立即支付")->setBackgroundColor(ui::Color::hex(0x6137E7), ui::kControlNormal); },
         "into the bottom strip (34 pt)"},
        {"a note over the home indicator", tall, [&](CardStage& s, ui::View& page) { title(s, page, {0, 790, 375, 20}); }, ""},
        {"a row its list scrolls out of the home indicator's strip", tall,
         [](CardStage& s, ui::View& page) {
             // The row lies at y 88 + 690 = 778 on the screen, in the bottom strip. The list can
             // scroll 800 - 724 = 76 points, which lifts the row to y 702 to 742, clear of the
             // strip.
             auto list = ui::makeView<ui::ScrollView>(ui::Rect{0, 88, 375, 724});
             list->setContentSize({375, 800});
             page.addSubview(list);
             s.button(*list, {15, 690, 345, 40}, "领取");
         },
         ""},
    };
    for (const Case& c : cases) {
        CardStage stage;
        // The window was made for the default screen, so its frame has to follow the new screen
        // before the case lays out its page.
        stage.windows.setScreen(c.screen);
        stage.window->setFrame(c.screen.bounds);
        // Leaves the window itself as a bare page, so a finding can come only from what the case
        // adds.
        stage.card->removeFromSuperview();
        c.build(stage, *stage.window);
        std::vector<std::string> found;
        // Keeps the findings of one rule, since a page built for the strips may break others: the
        // row in the list, for one, ends at y 818 on a screen 812 high.
        for (const auto& f : stage.check())
            if (f.rule == ScreenRule::UnsafeArea) found.push_back(ui::testing::describeFinding(f));
        if (c.found.empty()) {
            EXPECT_TRUE(found.empty()) << c.name << ":\n  " << (found.empty() ? "" : found.front());
        } else {
            // Stops the test before found[0] is read from an empty list.
            ASSERT_EQ(found.size(), 1u) << c.name;
            EXPECT_NE(found[0].find(c.found), std::string::npos) << c.name << ": " << found[0];
        }
    }
}

// Three layouts that come close to an overlap and must pass: a text wholly on a plate, a text
// clear of it, and both of them under a dialog with its cover.
TEST(ScreenCheck, TextOnAPlateBesideItOrUnderADimmingCoverIsNoOverlap) {
    CardStage stage;
    // Spans y 20 to 80 of the card. The first label lies wholly on it at y 35 to 65, and the
    // second starts 20 points below its end.
    auto plate = ui::makeView<ui::View>(ui::Rect{20, 20, 200, 60});
    plate->setBackgroundColor(ui::Color::hex(0xBF5E1D));
    stage.card->addSubview(plate);
    stage.label({40, 35, 160, 30}, "累计充值98元", ui::Color::white());
    stage.label({40, 100, 160, 30}, "活动时间 01.28", ui::Color::hex(0x333333));
    const auto plain = stage.check();
    EXPECT_TRUE(plain.empty()) << listed(plain);
    // A box laid over the texts by a modal cover's dialog hides them on purpose.
    auto cover = ui::makeView<ui::View>(ui::Rect{0, 0, 667, 375});
    cover->setBackgroundColor({0, 0, 0, 0.5});
    stage.window->addSubview(cover);
    // A child of the cover, in screen coordinates: x 150 to 450 and y 80 to 280, over both texts.
    auto dialog = ui::makeView<ui::View>(ui::Rect{150, 80, 300, 200});
    dialog->setBackgroundColor(ui::Color::white());
    cover->addSubview(dialog);
    const auto covered = stage.check();
    EXPECT_TRUE(covered.empty()) << listed(covered);
}

// A row's icon scrolled to a sliver at its list's bottom edge shows too little to judge: the sliver
// may be the icon's clear margin. Scrolled back, the blank picture is found.
TEST(ScreenCheck, APictureScrolledToASliverAtItsListsEdgeIsNotJudged) {
    CardStage stage;
    auto list = ui::makeView<ui::ScrollView>(ui::Rect{0, 0, 400, 100});
    list->setContentSize({400, 300});
    stage.card->addSubview(list);
    // At y 99 in a list 100 high a single point of the icon shows.
    auto icon = ui::makeView<ui::ImageView>(ui::Rect{20, 99, 24, 24});
    icon->setImage(stage.images, "blank");
    list->addSubview(icon);
    const auto sliver = stage.check();
    EXPECT_TRUE(sliver.empty()) << listed(sliver);
    // Moves the icon to y 59 to 83 of the list, so it is shown whole and its lack of visible
    // pixels can be judged.
    list->setContentOffset({0, 40});
    const auto shown = stage.check();
    ASSERT_EQ(shown.size(), 1u) << listed(shown);
    EXPECT_EQ(shown[0].rule, ScreenRule::NotVisible);
}

// A game icon whose upper band is one colour (its backdrop above the drawing), scrolled so that its
// list's bottom edge shows that band alone, is not called a bare box, nor an avatar whose plain
// lower band is all a page scrolled under the screen's top shows of it; a bare icon shown whole is.
TEST(ScreenCheck, APictureItsListCutsToAPlainBandIsNotCalledBare) {
    CardStage stage;
    stage.writeArt("icon", 40, 40, [](int x, int y) -> uint32_t {
        // The upper 16 rows have one colour and the stripes start below them, so the picture as a
        // whole is not plain, only the band that shows.
        if (y < 16) return 0xFF516EDD;
        return (x / 5) % 2 ? 0xFFFFFFFF : 0xFF203040;
    });
    stage.writeArt("bare", 40, 40, [](int, int) -> uint32_t { return 0xFF516EDD; });
    auto list = ui::makeView<ui::ScrollView>(ui::Rect{0, 0, 400, 153});
    list->setContentSize({400, 400});
    stage.card->addSubview(list);
    // The list is 153 high, so 13 points of the icon show, all within its plain 16 rows.
    auto icon = ui::makeView<ui::ImageView>(ui::Rect{30, 140, 40, 40});
    icon->setImage(stage.images, "icon");
    list->addSubview(icon);
    const auto cut = stage.check();
    EXPECT_TRUE(cut.empty()) << listed(cut);
    // A page scrolled up under the screen's top edge, where an avatar's plain lower band shows.
    stage.writeArt("avatar", 60, 60, [](int x, int y) -> uint32_t {
        if (y >= 40) return 0xFF6137E7;
        return (x / 6) % 2 ? 0xFFF5C242 : 0xFF6137E7;
    });
    auto page = ui::makeView<ui::ScrollView>(ui::Rect{0, 0, 667, 375});
    page->setContentSize({667, 800});
    stage.window->addSubview(page);
    auto avatar = ui::makeView<ui::ImageView>(ui::Rect{560, 30, 60, 60});
    avatar->setImage(stage.images, "avatar");
    page->addSubview(avatar);
    // Moves the avatar from y 30 to y -43, so that only its last 17 points show. They are rows 43
    // to 59, inside the plain band that begins at row 40.
    page->setContentOffset({0, 73});
    const auto scrolledAway = stage.check();
    EXPECT_TRUE(scrolledAway.empty()) << listed(scrolledAway);
    // The page spans the whole screen above the card and has to go before the list is judged
    // again.
    page->removeFromSuperview();
    auto bare = ui::makeView<ui::ImageView>(ui::Rect{200, 20, 40, 40});
    bare->setImage(stage.images, "bare");
    bare->setAccessibilityId("card.bare");
    // The cut icon is still in the same list, so the single finding below shows both that the bare
    // picture is caught and that the cut one is still passed over.
    list->addSubview(bare);
    const auto found = stage.check();
    ASSERT_EQ(found.size(), 1u) << listed(found);
    EXPECT_EQ(found[0].rule, ScreenRule::PlainPicture);
    EXPECT_NE(ui::testing::describeFinding(found[0]).find("card.bare"), std::string::npos) << listed(found);
}

// A list's footer laid below the list's end, where the list hides it, is not text the screen's
// bottom edge cuts, even where the list cannot scroll to it.
TEST(ScreenCheck, TextItsListHidesPastItsEndIsNotCutByTheScreen) {
    CardStage stage;
    // Content and list are both 100 high, so there is nothing to scroll. The footer lies at y 360
    // to 404 on the screen, across its bottom edge at 375.
    auto list = ui::makeView<ui::ScrollView>(ui::Rect{0, 200, 667, 100});
    list->setContentSize({667, 100});
    // Hides the footer below y 300. Without the clip its text would be drawn down to the screen's
    // edge and really be cut there.
    list->setClipsToBounds(true);
    stage.window->addSubview(list);
    auto footer = ui::makeView<ui::Label>(ui::Rect{0, 160, 667, 44});
    footer->setText("已全部加载完毕");
    footer->setFont("DejaVu Sans", 15);
    footer->setAlignment(ui::TextAlignment::Center);
    footer->setTextColor(ui::Color::hex(0x999999));
    list->addSubview(footer);
    const auto findings = stage.check();
    EXPECT_TRUE(findings.empty()) << listed(findings);
}

TEST(ScreenCheck, CutTextWithTruncationAskedForAndControlsUnderAWholeScreenCoverPass) {
    CardStage stage;
    // The text and frame of the rule case for a label too narrow; only the truncation asked for
    // makes it pass here.
    stage.label({20, 20, 60, 30}, "立即认证领取奖励", ui::Color::hex(0x333333))->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    stage.button(*stage.card, {140, 100, 120, 40}, "确定");
    // A dimming cover over the whole screen, as a modal dialog lays over what it blocks.
    auto cover = ui::makeView<ui::View>(ui::Rect{0, 0, 667, 375});
    cover->setBackgroundColor({0, 0, 0, 0.5});
    stage.window->addSubview(cover);
    const auto findings = stage.check();
    EXPECT_TRUE(findings.empty()) << listed(findings);
}

}  // namespace
