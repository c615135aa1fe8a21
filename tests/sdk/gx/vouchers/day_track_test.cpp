// The day track: every state of gifts taken (g 0 to 8) and today's claim (d 0, 1, 2) gives each
// day button its look and text and sets the bar once; the buttons show the look with its art,
// colour, frame and whether they can be tapped.
#include "sdk/gx/vouchers/day_child_btn.h"

#include "tests/sdk/gx/vouchers/voucher_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// a: active, w: waiting, c: claimed, V: voucher active, v: voucher waiting; "-" keeps the track.
struct Row {
    // g and d are handed unchanged to dayTrack and getNumsStauts. looks has one letter per button,
    // read by index, so a row other than "-" needs four letters. In a "-" row texts is filled with
    // null pointers, which is why both tests leave such a row before they reach the texts.
    std::int64_t g, d;
    const char* looks;
    std::array<const char*, 4> texts;
    double bar;  // -1: kept
};

const char* D1 = "第一天";
const char* D2 = "第二天";
const char* D3 = "第三天";
const char* K = "已领取";
const char* V = "128代金券";
const char* E = "每日礼包";

// Both tests walk this one table, built on the first call. The bar is 88 for each leading claimed
// button: "cawv" gives 88, "ccaV" 176, "ccca" 264. The exception is g = 7 with d = 1 or 2, where
// all four are claimed and the bar is back at 0. For d = 2 the track is kept only at g = 1, 2 and
// 3; from g = 4 on it gives the same row as d = 1.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {0, 0, "awwv", {D1, D2, D3, V}, 0},
        {0, 1, "awwv", {D1, D2, D3, V}, 0},
        {0, 2, "awwv", {D1, D2, D3, V}, 0},
        {1, 0, "cawv", {K, D2, D3, V}, 88},
        {1, 1, "cwwv", {K, D2, D3, V}, 88},
        {1, 2, "-", {}, -1},
        {2, 0, "ccaV", {K, K, D3, V}, 176},
        {2, 1, "ccwv", {K, K, D3, V}, 176},
        {2, 2, "-", {}, -1},
        {3, 0, "awww", {E, E, E, E}, 0},
        {3, 1, "wwww", {E, E, E, E}, 0},
        {3, 2, "-", {}, -1},
        {4, 0, "caww", {K, E, E, E}, 88},
        {4, 1, "cwww", {K, E, E, E}, 88},
        {4, 2, "cwww", {K, E, E, E}, 88},
        {5, 0, "ccaw", {K, K, E, E}, 176},
        {5, 1, "ccww", {K, K, E, E}, 176},
        {5, 2, "ccww", {K, K, E, E}, 176},
        {6, 0, "ccca", {K, K, K, E}, 264},
        {6, 1, "cccw", {K, K, K, E}, 264},
        {6, 2, "cccw", {K, K, K, E}, 264},
        // A new cycle, as at g = 3: otherwise nothing could be claimed again.
        {7, 0, "awww", {E, E, E, E}, 0},
        {7, 1, "cccc", {K, K, K, K}, 0},
        {7, 2, "cccc", {K, K, K, K}, 0},
        {8, 0, "caww", {K, E, E, E}, 88},
        {8, 1, "cwww", {K, E, E, E}, 88},
        {8, 2, "cwww", {K, E, E, E}, 88},
    };
    return table;
}

// 'w' has no case of its own and comes out through the default, as would any unlisted letter, so a
// new look needs its own case here.
DayLook lookOf(char c) {
    switch (c) {
        case 'a': return DayLook::Active;
        case 'c': return DayLook::Claimed;
        case 'V': return DayLook::VoucherActive;
        case 'v': return DayLook::VoucherWaiting;
        default: return DayLook::Waiting;
    }
}

TEST(DayTrack, EveryStateGivesTheLooksTextsAndBar) {
    for (const Row& row : rows()) {
        SCOPED_TRACE("g " + std::to_string(row.g) + " d " + std::to_string(row.d));
        const auto track = dayTrack(row.g, row.d);
        // The std::string makes this a comparison of contents; two char pointers would be compared
        // by address.
        if (row.looks == std::string("-")) {
            EXPECT_FALSE(track.has_value());
            continue;
        }
        // The loop below dereferences track, so an empty one has to end the test here.
        ASSERT_TRUE(track.has_value());
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(track->buttons[i].look, lookOf(row.looks[i])) << "button " << i;
            EXPECT_EQ(track->buttons[i].text, row.texts[i]) << "button " << i;
        }
        EXPECT_EQ(track->bar, row.bar);
    }
}

// Four buttons wired as one track. Each progress block notes its button's index with the width it
// was given, so a test can tell how many buttons set the bar. Both tests call use() before make(),
// so the buttons are built on the screen under test.
struct DayButtonTest : ::testing::Test, VoucherFixture {
    std::vector<std::shared_ptr<GXDayChildBtn>> buttons;
    std::vector<std::pair<std::size_t, double>> bars;
    void make() {
        buttons.clear();
        for (std::size_t i = 0; i < 4; ++i) {
            buttons.push_back(platform::ui::makeView<GXDayChildBtn>({0, 0, 58, 50}, page.view));
            buttons.back()->getProgressBlocks = [this, i](double w) { bars.emplace_back(i, w); };
        }
    }
    void bind(std::int64_t g, std::int64_t d) {
        // Emptied on each bind, so bars holds the reports of the latest state only and not those
        // of the known state bound before it.
        bars.clear();
        for (std::size_t i = 0; i < 4; ++i) buttons[i]->getNumsStauts(g, d, i);
    }
};

TEST_F(DayButtonTest, ButtonsShowTheirLookAndOneSetsTheBar) {
    for (const auto& screen : {portraitScreen(), landscapeScreen()}) {
        use(screen);
        const double s = screen.isLandscape() ? 1.0 : 1.0;  // both 667 x 375 designs: scale 1
        make();
        for (const Row& row : rows()) {
            SCOPED_TRACE("g " + std::to_string(row.g) + " d " + std::to_string(row.d));
            bind(0, 0);  // a known state first
            // For a "-" row this second bind must change nothing, so what is checked next is what
            // (0, 0) left: "第一天" on the first button and the voucher frame on the last.
            bind(row.g, row.d);
            if (row.looks == std::string("-")) {
                EXPECT_TRUE(bars.empty()) << "the track and bar stay";
                EXPECT_EQ(buttons[0]->statusLabel().text(), "第一天");
                expectFrame(buttons[3]->giftBg().frame(), {0, 2 * s, 58 * s, 35 * s}, "the voucher frame still");
                continue;
            }
            // An assertion, since bars[0] is read next.
            ASSERT_EQ(bars.size(), 1u) << "exactly one button sets the bar";
            EXPECT_EQ(bars[0].second, row.bar);
            for (std::size_t i = 0; i < 4; ++i) {
                const auto& b = *buttons[i];
                const char look = row.looks[i];
                // Claimed and waiting buttons share the disabled art, the dark text colour and the
                // lack of taps; only their text tells them apart.
                const bool on = look == 'a' || look == 'V';
                const bool isVoucher = look == 'V' || look == 'v';
                EXPECT_EQ(b.userInteractionEnabled(), on) << i;
                EXPECT_EQ(b.statusLabel().text(), row.texts[i]) << i;
                EXPECT_EQ(b.statusLabel().style().color.text(),
                          (on ? platform::ui::Color::rgb(191, 94, 29) : platform::ui::Color::rgb(95, 47, 14)).text());
                const std::string gift = isVoucher ? (on ? "voucher_128_normal.png" : "voucher_128_disable.png")
                                                   : (on ? "voucher_gift_normal.png" : "voucher_gift_disable.png");
                EXPECT_EQ(b.giftBg().imageName(), "GXFUNSDK.bundle/gifts/" + gift) << i;
                EXPECT_FALSE(b.giftBg().imageMissing()) << i;
                EXPECT_EQ(b.statusBg().imageName(), on ? "GXFUNSDK.bundle/gifts/voucher_status_normal.png"
                                                       : "GXFUNSDK.bundle/gifts/voucher_status_disable.png");
                // Binding (0, 0) first gave the last button the wide voucher frame, so the rows
                // from g = 3 on also prove that it goes back to the narrow gift frame.
                expectFrame(b.giftBg().frame(), isVoucher ? platform::ui::Rect{0, 2, 58, 35} : platform::ui::Rect{11, 0, 35, 39},
                            "gift frame " + std::to_string(i));
            }
        }
    }
}

TEST_F(DayButtonTest, APortraitButtonTakesThePortraitScale) {
    use({{0, 0, 768, 1024}, 2, platform::ui::Orientation::Portrait, {}});
    make();
    // 1024 / 768 is about 1.33, and the scale about 1.535, so the 35-point gift art becomes about
    // 53.7 points wide.
    const double p = 1024.0 / 667;  // H / W below 1.7: H / 667
    expectFrame(buttons[0]->giftBg().frame(), {11 * p, 0, 35 * p, 39 * p}, "giftBg");
    expectFrame(buttons[0]->statusBg().frame(), {0, 32 * p, 58 * p, 14 * p}, "statusBg");
    expectFrame(buttons[0]->statusLabel().frame(), {0, 2 * p, 58 * p, 12 * p}, "statusLabel");
    EXPECT_DOUBLE_EQ(buttons[0]->statusLabel().style().fontSize, 9 * p);
    // At g = 2 the last button turns into the voucher, so this checks that the frame set while
    // binding is scaled like the ones checked before it.
    bind(2, 0);
    expectFrame(buttons[3]->giftBg().frame(), {0, 2 * p, 58 * p, 35 * p}, "voucher art frame");
}

}  // namespace
