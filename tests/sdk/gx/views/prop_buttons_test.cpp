// The prop tiles on several screens: the subview tree, the frames of the layout tables and of
// both bindings, the count badge up to its cap, the limit-time slot's looks by state, and the
// item picture of a tile bound again.
#include "sdk/gx/views/prop_buttons.h"

#include "tests/sdk/gx/views/views_fixture.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/renderer.h"

#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using namespace gx;
using namespace gx::testing;
using platform::ui::makeView;

namespace {

// The default name is the one the layout tests measure again for the expected label height, so
// changing it means changing it there too.
std::shared_ptr<Fixed_Gift> gift(std::int64_t amount, std::int64_t state, std::string name = "金币") {
    auto item = std::make_shared<Fixed_Gift>();
    item->name = std::move(name);
    item->amount = amount;
    item->state = state;
    item->icon = "";
    return item;
}

// The dump of a tile: frame, then icon, badge and mask inside it, then the name.
struct TileDump {
    nlohmann::json tile, frame, icon, num, mask, name;
    // Only tile is set in the initialiser list; the other parts are copied out of it in the body.
    // A constructor cannot use ASSERT, so a wrong count is recorded and at() then throws if an
    // element is absent.
    explicit TileDump(const platform::ui::View& view) : tile(platform::ui::dumpTree(view)) {
        const auto& subviews = tile.at("subviews");
        EXPECT_EQ(subviews.size(), 2u);
        frame = subviews.at(0);
        name = subviews.at(1);
        const auto& inner = frame.at("subviews");
        EXPECT_EQ(inner.size(), 3u);
        icon = inner.at(0), num = inner.at(1), mask = inner.at(2);
    }
};

struct PropButtonsTest : ::testing::Test, ViewsFixture {};

// Checks the tile before any record is bound. The frames of icon, badge and mask are relative to
// the frame picture, while the name's is relative to the tile.
TEST_F(PropButtonsTest, TheGeneralTileIsBuiltFromItsTableOnEveryScreen) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto tile = makeView<GXJHPropsButton>({0, 0, c.S(56), c.S(65)}, kit());
        const TileDump d(*tile);
        EXPECT_EQ(d.tile["kind"], "GXJHPropsButton");
        EXPECT_EQ(d.frame["id"], "gx.tile.frame");
        EXPECT_EQ(d.frame["image"], "GXFUNSDK.bundle/gifts/time_ptopsbg");
        EXPECT_EQ(d.icon["id"], "gx.tile.icon");
        EXPECT_EQ(d.num["id"], "gx.tile.num");
        EXPECT_EQ(d.mask["id"], "gx.tile.mask");
        EXPECT_EQ(d.mask["image"], "GXFUNSDK.bundle/gifts/time_gift_masking");
        EXPECT_EQ(d.mask["hidden"], true) << "the cells show the mask themselves";
        EXPECT_EQ(d.name["id"], "gx.tile.name");
        // The frame picture covers much of the tile; with interaction off, touches on it go to the
        // tile, which is the control.
        EXPECT_FALSE(tile->iconBg().userInteractionEnabled());
        EXPECT_FALSE(tile->iconBg().imageMissing()) << "the art is in the bundle";
        // The frame is centred in the tile's width, (56 - 40) / 2 = 8, and the icon within the
        // frame, (40 - 32) / 2 = 4.
        expectFrame(frameOf(d.frame), {c.S(8), 0, c.S(40), c.S(40)}, "iconBg");
        expectFrame(frameOf(d.icon), {c.S(4), c.S(4), c.S(32), c.S(32)}, "icon");
        expectFrame(frameOf(d.num), {0, c.S(28), c.S(37), c.S(10)}, "num");
        expectFrame(frameOf(d.mask), {0, 0, c.S(40), c.S(40)}, "mask");
        // This is the width before binding; setModel widens the label to S(56).
        expectFrame(frameOf(d.name), {0, c.S(40), c.S(50), c.S(10)}, "name");
        EXPECT_DOUBLE_EQ(tile->name().style().fontSize, c.S(8));
        EXPECT_EQ(tile->name().style().fontName, "FZCuYuan-M03S");
        EXPECT_DOUBLE_EQ(tile->num().style().fontSize, c.S(8));
        // Zero lines means no limit, which is what lets a long name wrap.
        EXPECT_EQ(tile->name().numberOfLines(), 0);
        EXPECT_EQ(tile->num().numberOfLines(), 0);
        EXPECT_TRUE(tile->num().clipsToBounds());
        // The corner radius is the same 2 on each screen, unlike the frames and fonts, which are
        // scaled.
        EXPECT_EQ(d.num["cornerRadius"], 2);
        EXPECT_EQ(d.num["background"], platform::ui::Color::rgb(255, 255, 255, 0.3).text());
    }
}

// Repeats the tile's own calculation: measure the count, add padding, cap the width, and place the
// badge from the measured width. The name's height comes from its text in the same way.
TEST_F(PropButtonsTest, BindingPlacesTheNameAndABadgeThatGrowsToItsCap) {
    for (const ScreenCase& c : screenCases()) {
        // Zero is shown like any other count, 123456 is a middling one, and the last has enough
        // digits to reach the cap and does not fit into 32 bits.
        for (const std::int64_t amount : {std::int64_t{0}, std::int64_t{5}, std::int64_t{123456}, std::int64_t{123456789012345}}) {
            SCOPED_TRACE(c.name + " amount " + std::to_string(amount));
            use(c.screen);
            // A new tile for each count, so the badge frame cannot be a remainder of an earlier
            // binding.
            auto tile = makeView<GXJHPropsButton>({0, 0, c.S(56), c.S(65)}, kit());
            tile->setModel(gift(amount, 0));
            EXPECT_EQ(tile->num().text(), std::to_string(amount));
            EXPECT_FALSE(tile->num().hidden());
            const double amountWidth = textSize(tile->num(), tile->num().text(), c.S(44)).width;
            // S(6) is the padding around the digits and S(40) the width of the frame picture.
            const double badge = std::min(c.S(40), amountWidth + c.S(6));
            // The height is measured for a width of S(50), although the label is laid out S(56)
            // wide. The 5 is added without scaling.
            const double nameHeight = textSize(tile->name(), "金币", c.S(50)).height + 5;
            const TileDump d(*tile);
            // Below the cap the badge ends at the frame's right edge. With unscaled values a count
            // 20 wide starts at 34 - 20 = 14, is 26 wide and ends at 40.
            expectFrame(frameOf(d.num), {c.S(34) - amountWidth, c.S(28), badge, c.S(10)}, "num");
            expectFrame(frameOf(d.name), {0, c.S(40), c.S(56), nameHeight}, "name");
            if (amount == 123456789012345) {
                EXPECT_NEAR(frameOf(d.num).size.width, c.S(40), 1e-3) << "capped";
            }
            if (amount == 0) {
                EXPECT_LT(frameOf(d.num).size.width, c.S(40));
            }
        }
    }
}

TEST_F(PropButtonsTest, ALongNameWrapsAndTheLabelGrowsDownwards) {
    use(screenCases()[0].screen);
    auto tile = makeView<GXJHPropsButton>({0, 0, 56, 65}, kit());
    tile->setModel(gift(1, 0, "金"));
    // The height of a one-line label, including its margin of 5, is the yardstick for the long
    // name.
    const double oneLine = tile->name().frame().size.height;
    tile->setModel(gift(1, 0, "超级无敌豪华至尊大礼包之传说中的神兵利器"));
    const double several = tile->name().frame().size.height;
    // The margin is taken off before doubling. If one line gives a label 15 high, the long name's
    // label must be higher than 20.
    EXPECT_GT(several, 2 * (oneLine - 5)) << "the name is never cut to one line";
    // The top stays where it was, so the extra lines go downwards and not over the frame picture.
    EXPECT_EQ(tile->name().frame().minY(), 40);
    EXPECT_EQ(tile->name().text(), "超级无敌豪华至尊大礼包之传说中的神兵利器");
}

// bindModel uses the portrait scale P on each screen, landscape ones included. The width the count
// is measured in (44) and the badge's height (10) are not scaled.
TEST_F(PropButtonsTest, ThePortraitBindingOfTheGeneralTileUsesPortraitScaleAndFixedBadgeBox) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto tile = makeView<GXJHPropsButton>({0, 0, 50, 65}, kit());
        tile->bindModel(gift(123456789012345, 0));
        const double amountWidth = textSize(tile->num(), tile->num().text(), 44).width;
        const double nameHeight = textSize(tile->name(), "金币", c.P(48)).height + 5;
        expectFrame(tile->num().frame(), {c.P(34) - amountWidth, c.P(28), std::min(c.P(40), amountWidth + c.P(6)), 10}, "num");
        // Unlike after setModel, the name is inset by P(2), and it is measured at the same P(48)
        // it is laid out in.
        expectFrame(tile->name().frame(), {c.P(2), c.P(40), c.P(48), nameHeight}, "name");
        // Here bindModel keeps the record; the limit-time slot's method of the same name does not.
        EXPECT_EQ(tile->model()->amount, 123456789012345);
    }
}

// Checks the slot twice: as built, and after setModel, which lays out the count and name again.
// The two orientations have separate tables and not just separate scales.
TEST_F(PropButtonsTest, TheLimitTimeSlotIsBuiltForItsOrientation) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto tile = makeView<GXJHFixButton>({0, 0, 50, 65}, kit());
        const TileDump d(*tile);
        EXPECT_EQ(d.tile["kind"], "GXJHFixButton");
        EXPECT_EQ(d.frame.value("image", ""), "") << "no frame art before a record is bound";
        // The mask is visible until a record is bound, the reverse of the general tile. The first
        // setModel decides it by state.
        EXPECT_EQ(d.mask["hidden"], false);
        if (c.landscape()) {
            expectFrame(frameOf(d.frame), {0, 0, c.L(48), c.L(48)}, "iconBg");
            expectFrame(frameOf(d.icon), {c.L(8), c.L(8), c.L(32), c.L(32)}, "icon");
            expectFrame(frameOf(d.num), {0, c.L(38), c.L(48), c.L(10)}, "num");
            expectFrame(frameOf(d.mask), {0, 0, c.L(48), c.L(48)}, "mask");
            expectFrame(frameOf(d.name), {0, c.L(50), c.L(50), c.L(10)}, "name");
            EXPECT_DOUBLE_EQ(tile->num().style().fontSize, c.L(8));
        } else {
            // The portrait slot is smaller, with a frame of 36 instead of 48, and the frame is
            // inset by 2.
            expectFrame(frameOf(d.frame), {c.P(2), 0, c.P(36), c.P(36)}, "iconBg");
            expectFrame(frameOf(d.icon), {c.P(3), c.P(2), c.P(30), c.P(30)}, "icon");
            expectFrame(frameOf(d.num), {0, c.P(28), c.P(36), c.P(10)}, "num");
            expectFrame(frameOf(d.mask), {0, 0, c.P(36), c.P(36)}, "mask");
            expectFrame(frameOf(d.name), {0, c.P(36), c.P(36), c.P(10)}, "name");
            EXPECT_DOUBLE_EQ(tile->num().style().fontSize, c.P(6));
        }
        // The name's font follows S in both orientations, while the count's size differs, 8
        // against 6.
        EXPECT_DOUBLE_EQ(tile->name().style().fontSize, c.S(8));

        // State 1 is one of those that show the count, so the badge measured below is really
        // visible.
        tile->setModel(gift(123456, 1));
        const double amountWidth = textSize(tile->num(), "123456", c.S(44)).width;
        // The margin here is 1, where the general tile adds 5.
        const double nameHeight = textSize(tile->name(), "金币", c.landscape() ? c.L(50) : c.P(40)).height + 1;
        if (c.landscape()) {
            const double badge = std::min(c.L(44), amountWidth + c.L(6));
            // The right edge is fixed at L(46) and the badge grows to the left. Unscaled, a count
            // 20 wide gives a badge of 26 from 20 to 46, and a capped one of 44 runs from 2 to 46.
            expectFrame(tile->num().frame(), {c.L(46) - badge, c.L(35), badge, c.L(10)}, "bound num");
            expectFrame(tile->name().frame(), {0, c.L(50), c.L(50), nameHeight}, "bound name");
        } else {
            const double badge = std::min(c.P(40), amountWidth + c.P(6));
            // The same rule with the right edge at P(34): a count 20 wide gives a badge from 8 to
            // 34.
            expectFrame(tile->num().frame(), {c.P(34) - badge, c.P(26), badge, c.P(10)}, "bound num");
            // Binding moves the portrait name down from P(36) to P(40) and widens it to P(40).
            expectFrame(tile->name().frame(), {0, c.P(40), c.P(40), nameHeight}, "bound name");
        }
    }
}

// States 1, 2 and 4 show the framed item with its count, and only 4 adds the mask. Any other
// tested value, 7 and -1 included, falls back to the add sign with count and mask hidden.
TEST_F(PropButtonsTest, TheSlotsStateSetsItsLookOnEveryBinding) {
    struct Case {
        std::int64_t state;
        const char* frameArt;
        bool numHidden, maskHidden;
    };
    const char* framed = "GXFUNSDK.bundle/gifts/time_ptopsbg";
    const char* add = "GXFUNSDK.bundle/gifts/time_gift_add";
    // The order puts 4 directly before 3, so a mask that is shown but not hidden again would be
    // noticed at once.
    const Case cases[] = {{1, framed, false, true}, {2, framed, false, true}, {4, framed, false, false},
                          {3, add, true, true},     {0, add, true, true},     {7, add, true, true},
                          {-1, add, true, true}};
    use(screenCases()[0].screen);
    auto tile = makeView<GXJHFixButton>({0, 0, 50, 65}, kit());
    // One tile through every state and back: each binding sets the whole look again.
    for (const int round : {0, 1}) {
        // The second round starts with state 1 right after -1, which checks the way back from the
        // add sign to the framed look.
        for (const Case& c : cases) {
            SCOPED_TRACE("round " + std::to_string(round) + " state " + std::to_string(c.state));
            const auto record = gift(9, c.state);
            tile->setModel(record);
            EXPECT_EQ(tile->model(), record) << "the very record";
            EXPECT_EQ(tile->iconBg().imageName(), c.frameArt);
            EXPECT_FALSE(tile->iconBg().imageMissing());
            EXPECT_EQ(tile->num().hidden(), c.numHidden);
            EXPECT_EQ(tile->maskingIcon().hidden(), c.maskHidden);
            // The dump gives the raw state, so the unlisted values appear as they came and not as
            // the state whose look they share.
            EXPECT_EQ(platform::ui::dumpTree(*tile)["state"], c.state);
        }
    }
}

// The other tests compare names and flags; this one looks at the drawn pixels, with wide margins
// so that it does not depend on exact colours.
TEST_F(PropButtonsTest, TheSlotsLooksAreDrawnFromTheBundleArt) {
    use(screenCases()[0].screen);
    const platform::ui::Renderer renderer(*fonts, images);
    // Straight RGBA at a point of the tile drawn at 2 pixels a point.
    const auto pixel = [&](const platform::ui::View& view, double x, double y) {
        const platform::ui::RgbaPixels shot = renderer.render(view, 2);
        // Rows are stored one after another with four bytes a pixel. In a picture 100 pixels wide
        // the point 24, 24 is pixel 48, 48, whose bytes start at (48 * 100 + 48) * 4 = 19392.
        const size_t at = (static_cast<size_t>(y * 2) * shot.width + static_cast<size_t>(x * 2)) * 4;
        return std::array<int, 4>{shot.pixels[at], shot.pixels[at + 1], shot.pixels[at + 2], shot.pixels[at + 3]};
    };
    auto tile = makeView<GXJHFixButton>({0, 0, 50, 65}, kit());
    tile->setModel(gift(3, 1));
    // The middle of the 48 by 48 frame.
    const auto framed = pixel(*tile, 24, 24);
    tile->setModel(gift(3, 4));
    // Taken near the top edge, above the icon that starts at 8 and the count that starts at 35, so
    // only frame and mask contribute.
    const auto masked = pixel(*tile, 24, 4);
    tile->setModel(gift(3, 3));
    const auto added = pixel(*tile, 24, 24);
    // The frame art is a deep well inside, under the white count; the mask darkens it further; the
    // empty slot is drawn from the add sign's own art.
    EXPECT_LT(framed[0], 200);
    EXPECT_EQ(framed[3], 255);
    EXPECT_LT(masked[0], framed[0] - 40);
    // The add sign may be lighter or darker than the frame; it only has to differ clearly.
    EXPECT_GT(std::abs(added[0] - framed[0]), 20);
}

// bindModel is called on a slot that setModel has already filled. It takes the count from the
// record it is given, keeps the model and name from before, and lays the slot out with P on all
// screens.
TEST_F(PropButtonsTest, TheChoosersPortraitBindingRelaysTheSlotLarger) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto tile = makeView<GXJHFixButton>({0, 0, 50, 65}, kit());
        const auto shown = gift(5, 2, "宝石");
        // Sets the name and record that have to survive the second binding.
        tile->setModel(shown);
        // Measured in the fonts the tile had before: the new ones come last.
        const double nameHeight = textSize(tile->name(), "宝石", c.P(50)).height + 1;
        // The limit of 44 is not scaled here, unlike the S(44) used by setModel.
        const double amountWidth = textSize(tile->num(), "123456789012345", 44).width;
        // The record is a temporary that is gone after this statement, so the tile may read from
        // it but must not keep a reference to it.
        tile->bindModel(*gift(123456789012345, 3, "别的"));
        EXPECT_EQ(tile->model(), shown) << "bindModel stores nothing";
        EXPECT_EQ(tile->name().text(), "宝石") << "nor sets the name";
        EXPECT_EQ(tile->num().text(), "123456789012345");
        expectFrame(tile->iconBg().frame(), {0, 0, c.P(48), c.P(48)}, "iconBg");
        expectFrame(tile->icon().frame(), {c.P(8), c.P(8), c.P(32), c.P(32)}, "icon");
        expectFrame(tile->maskingIcon().frame(), {0, 0, c.P(48), c.P(48)}, "mask");
        expectFrame(tile->name().frame(), {0, c.P(50), c.P(50), nameHeight}, "name");
        // The cap is P(44) and the right edge stays at P(46), the figures of the landscape slot in
        // portrait scale.
        const double badge = std::min(c.P(44), amountWidth + c.P(6));
        expectFrame(tile->num().frame(), {c.P(46) - badge, c.P(35), badge, c.P(10)}, "num");
        // The count is measured within a fixed 44 while the cap grows with the scale. On a larger
        // portrait screen the cap can exceed the measured width plus padding, so it is only
        // expected to be reached up to a factor of 1.
        if (c.por <= 1) {
            EXPECT_NEAR(badge, c.P(44), 1e-9) << "a long count fills the cap";
        }
        EXPECT_DOUBLE_EQ(tile->num().style().fontSize, c.P(8));
        EXPECT_DOUBLE_EQ(tile->name().style().fontSize, c.P(8));
    }
}

// A picture server whose "/slow.png" waits for the test to open a gate.
struct PictureServer {
    LoopbackHttpServer http;
    std::mutex mutex;
    std::condition_variable gate;
    // Guarded by mutex. Once open the gate stays open, so later requests for the slow picture do
    // not wait.
    bool open = false;
    std::map<std::string, std::string> pictures;

    PictureServer() {
        const std::string art = std::string(LARCH_GX_SDK_DIR) + "/GXFUNSDK.bundle/gifts/";
        // The two pictures differ in size, 96 pixels for the slow one and 80 for the fast one,
        // which later tells them apart.
        pictures["/slow.png"] = larch::testing::readFileBytes(art + "time_gift_add@2x.png");
        pictures["/fast.png"] = larch::testing::readFileBytes(art + "time_ptopsbg@2x.png");
        http.server().Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/slow.png") {
                std::unique_lock lock(mutex);
                // The wait is bounded, so a test that never opens the gate cannot hold the handler
                // for ever. The condition is checked first, so an open gate costs no waiting.
                gate.wait_for(lock, larch::testing::kPumpTimeout, [this] { return open; });
            }
            const auto found = pictures.find(request.path);
            if (found == pictures.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "image/png");
        });
        http.start();
    }
    ~PictureServer() {
        // Comes before stop(), because a handler still waiting at the gate could otherwise hold up
        // the shutdown.
        openGate();
        http.stop();
    }
    void openGate() {
        // The flag is set under the mutex, so a handler between checking it and going to sleep
        // cannot miss the wake-up.
        std::lock_guard lock(mutex);
        open = true;
        gate.notify_all();
    }
};

// Forces the awkward order: the picture asked for first arrives last, when the tile already shows
// another item. The late one must not replace the current one.
TEST_F(PropButtonsTest, APictureForAnAddressTheTileNoLongerShowsIsDropped) {
    larch::testing::TempFolder folder{"gx-tile-images"};
    PictureServer server;
    // Each of these objects is used by those declared after it, so the loader is destroyed first
    // and the server after it.
    platform::UrlSession session;
    platform::UrlFetcher fetcher{session, loop};
    platform::ui::RemoteImageLoader loader{fetcher, loop, images, folder.path() / "images"};
    // The fixture's pointer now refers to a local object and is set before the first tile is made.
    remoteImages = &loader;
    use(screenCases()[0].screen);

    auto tile = makeView<GXJHPropsButton>({0, 0, 56, 65}, kit());
    auto slow = gift(1, 0);
    slow->icon = server.http.url("/slow.png");
    tile->setModel(slow);
    // Confirms that the first request is really under way; without it the rebinding would have
    // nothing to compete with.
    ASSERT_EQ(loader.loadsInFlight(), 1u);
    // The cell is bound to another item before the first picture came.
    auto fast = gift(2, 0);
    fast->icon = server.http.url("/fast.png");
    tile->setModel(fast);
    // The fast picture has to arrive while the slow one is still held at the gate, so the loads
    // must not wait for each other.
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return tile->icon().imageName() == fast->icon; }));
    server.openGate();
    // With the gate open, this waits until the slow load has finished as well.
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return loader.loadsInFlight() == 0; }));
    // Lets anything the finished load queued run, so that a wrong late change would have happened
    // before the check.
    loop.runUntilIdle();
    EXPECT_EQ(tile->icon().imageName(), fast->icon);
    ASSERT_NE(tile->icon().sizeThatFits().width, 0);
    // The name alone would not show that the wrong pixels were put under the right address; the
    // size does.
    EXPECT_EQ(tile->icon().sizeThatFits().width, 80) << "the 80-pixel frame art, not the 96-pixel add sign";

    // The same holds for the limit-time slot, and an item without an address shows nothing.
    auto slot = makeView<GXJHFixButton>({0, 0, 50, 65}, kit());
    slot->setModel(fast);
    // The slot has to show the picture before it is bound again, or the clearing below would prove
    // nothing.
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return slot->icon().imageName() == fast->icon; }));
    slot->setModel(gift(3, 1));
    loop.runUntilIdle();
    EXPECT_EQ(slot->icon().imageName(), "");
    // The fixture outlives the local loader, so it must not keep pointing at it.
    remoteImages = nullptr;
}

}  // namespace
