// Hex colours, card shadows, log descriptions and image-title insets.
#include "sdk/hv/ui/card_shadow.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/image_title_spacing.h"
#include "sdk/hv/core/log_description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using platform::ui::Color;
using platform::ui::Insets;

// Checks small UI helpers of the SDK against tables and worked values: colours from text and from
// numbers, the shadow put on a card, the log text of a JSON value, and the insets that place a
// button's image and title. The tests call the helpers directly, with no application, loop or
// window, and share no state, so their order does not matter.
TEST(HexColor, AcceptedAndRejectedForms) {
    const Color accent = Color::rgb(0x61, 0x37, 0xE7);
    struct Case {
        const char* text;
        Color expected;
    } cases[] = {
        {"#6137E7", accent},   {"6137e7", accent},     {"0x6137E7", accent}, {"0X6137e7", accent},
        {" \t#6137E7\n", accent}, {"  6137E7 \r\n", accent},
        {"#FFF", Color::clear()}, {"6137E", Color::clear()}, {"6137E7A", Color::clear()}, {"#6137E7A", Color::clear()},
        {"", Color::clear()},   {"0x#6137E7", accent},
    };
    // Blanks at the ends are dropped, then an optional 0x, then an optional #, which is why
    // "0x#6137E7" passes. Exactly six digits must be left; other lengths give clear, not an error.
    for (const auto& c : cases) EXPECT_EQ(hv::colorWithHexString(c.text), c.expected) << c.text;
}

TEST(CardShadow, ThreeFormsOfOnePaleShadow) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain pointer. They leave out the arguments
        // that a shorter form fills in itself, such as the radius of 3.
        void (*apply)(platform::ui::View&);
        double corner, radius;
        platform::ui::Size offset;
    } cases[] = {
        {"corner and shadow", [](platform::ui::View& v) { hv::setShadowWithCornerRadius(v, 10, 5, {0, 2}); }, 10, 5, {0, 2}},
        {"corner only", [](platform::ui::View& v) { hv::setShadowWithRadius(v, 8); }, 8, 3, {0, 0}},
        {"plain", [](platform::ui::View& v) { hv::setShadow(v); }, 5, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        platform::ui::View card;
        // Switched on first, so that finding it off at the end proves the helper did it.
        card.setClipsToBounds(true);
        c.apply(card);
        EXPECT_EQ(card.shadow().color, Color::rgb(230, 230, 230)) << c.name;
        EXPECT_DOUBLE_EQ(card.shadow().opacity, 0.9) << c.name;
        EXPECT_DOUBLE_EQ(card.shadow().radius, c.radius) << c.name;
        EXPECT_EQ(card.shadow().offset, c.offset) << c.name;
        EXPECT_DOUBLE_EQ(card.cornerRadius(), c.corner) << c.name;
        EXPECT_FALSE(card.clipsToBounds()) << c.name << ": a clipping card hides its own shadow";
    }
}

TEST(HexColor, FromHexValueTakesAlphaFromTheTopByte) {
    // A top byte of zero means opaque, not invisible, so six-digit values work unchanged.
    EXPECT_EQ(hv::fromHexValue(0x00FF8000), Color::rgb(0xFF, 0x80, 0x00, 1));
    const Color half = hv::fromHexValue(0x80FF8000);
    EXPECT_DOUBLE_EQ(half.a, 128 / 255.0);
    EXPECT_DOUBLE_EQ(half.r, 1);
    // An alpha passed in wins over the 0x80 in the top byte.
    EXPECT_EQ(hv::fromHexValue(0x80FF8000, 0.25), Color::rgb(0xFF, 0x80, 0x00, 0.25));
}

TEST(HexColor, ShortFormCountsInFifteenths) {
    const Color c = hv::fromShortHexValue(0xF80);
    EXPECT_DOUBLE_EQ(c.r, 1);
    // One hex digit per channel: F is 15/15, 8 is 8/15 or about 0.533, and 0 is 0.
    EXPECT_DOUBLE_EQ(c.g, 8 / 15.0);
    EXPECT_DOUBLE_EQ(c.b, 0);
    EXPECT_DOUBLE_EQ(c.a, 1);
    EXPECT_DOUBLE_EQ(hv::fromShortHexValue(0x123, 0.5).a, 0.5);
}

TEST(LogDescription, ContainersNestAndLoseTheirLastComma) {
    EXPECT_EQ(hv::describeForLog(nlohmann::json::object()), "{\n}");
    EXPECT_EQ(hv::describeForLog(nlohmann::json::array()), "[\n]");
    EXPECT_EQ(hv::describeForLog(nlohmann::json::array({"登录", 2})), "[\n\t登录,\n\t2\n]");
    const auto reply = nlohmann::json::parse(R"({"a":1,"b":"成功","c":[true,null]})");
    // A nested container is not indented any deeper: its entries keep one tab and its closing
    // bracket none. True prints as 1.
    EXPECT_EQ(hv::describeForLog(reply), "{\n\ta : 1,\n\tb : 成功,\n\tc : [\n\t1,\n\t<null>\n]\n}");
}

TEST(LogDescription, CommasInsideTextsStay) {
    // Only the separator after the last entry goes.
    EXPECT_EQ(hv::describeForLog(nlohmann::json::array({"a,b", "c,"})), "[\n\ta,b,\n\tc,\n]");
    EXPECT_EQ(hv::describeForLog(nlohmann::json{{"k", "x,y"}}), "{\n\tk : x,y\n}");
}

TEST(ImageTitleInsets, EachStyle) {
    const platform::ui::Size image{20, 30}, title{40, 10};
    // Half the spacing, 3, goes to each side. Style 0 moves the title by the image's 30 + 3 = 33
    // and the image by the title's 10 + 3 = 13; style 3 uses the widths, 20 + 3 = 23 and 40 + 3 =
    // 43. Unknown styles give zero insets.
    const double s = 6;
    struct Case {
        int style;
        Insets title, image;
    } cases[] = {
        {0, {0, -20, -33, 0}, {-13, 0, 0, -40}},
        {1, {0, 3, 0, -3}, {0, -3, 0, 3}},
        {2, {-33, -20, 0, 0}, {0, 0, -13, -40}},
        {3, {0, -23, 0, 23}, {0, 43, 0, -43}},
        {7, {}, {}},
        {-1, {}, {}},
    };
    for (const auto& c : cases) {
        const auto got = hv::imageTitleInsets(c.style, s, image, title);
        EXPECT_EQ(got.title, c.title) << c.style;
        EXPECT_EQ(got.image, c.image) << c.style;
    }
}

}  // namespace
