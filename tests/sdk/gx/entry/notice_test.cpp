/*
 * Tests the launch notice from server reply to screen: reading the reply, parsing JSON text, and
 * the panel that shows it. The notice type picks the form: "1" is plain text, "2" a web page and
 * "3" a text with a link in it. Panels come either from the fixture's launch or from make, which
 * passes callbacks that record each address to be opened and each log line. Links of both kinds
 * end in the same opener, and only web addresses may reach it.
 */
#include "sdk/gx/core/notice_request.h"
#include "sdk/gx/views/notice_view.h"
#include "tests/sdk/gx/entry/boot_fixture.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using nlohmann::json;

TEST(NoticeReply, OnlyACodeOf200WithARealTitleGivesANotice) {
    struct Case {
        json reply;
        // The expected notice_type, or nullopt when the reply must give no notice at all.
        std::optional<std::string> type;
    };
    const json notice = {{"notice_title", "公告"}, {"notice_type", "1"}, {"notice_content", "正文"}};
    // The first three rows give a notice: code and type may be strings or numbers, and a missing
    // type becomes the text "(null)". The others fail on the code, on an empty or missing title,
    // or on data or notice_data that is not an object.
    const Case cases[] = {
        {{{"code", "200"}, {"data", {{"notice_data", notice}}}}, "1"},
        {{{"code", 200}, {"data", {{"notice_data", {{"notice_title", "公告"}, {"notice_type", 1}}}}}}, "1"},
        {{{"code", "200"}, {"data", {{"notice_data", {{"notice_title", "公告"}}}}}}, "(null)"},
        {{{"code", "201"}, {"data", {{"notice_data", notice}}}}, std::nullopt},
        {{{"code", "200"}, {"data", {{"notice_data", {{"notice_title", ""}, {"notice_type", "1"}}}}}}, std::nullopt},
        {{{"code", "200"}, {"data", {{"notice_data", {{"notice_type", "1"}}}}}}, std::nullopt},
        {{{"code", "200"}, {"data", {{"notice_data", json::object()}}}}, std::nullopt},
        {{{"code", "200"}, {"data", {{"notice_data", json::array({notice})}}}}, std::nullopt},
        {{{"code", "200"}, {"data", "公告"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = gx::noticeFromReply(c.reply);
        // Stops the test on a mismatch, because the dereference of c.type below relies on both
        // being set together.
        ASSERT_EQ(got.has_value(), c.type.has_value()) << c.reply.dump();
        if (got) {
            EXPECT_EQ(got->notice_type, *c.type) << c.reply.dump();
        }
    }
}

TEST(NoticeJson, TabsAndLineBreaksAreDroppedAndOnlyAnObjectCounts) {
    std::vector<std::string> logged;
    const auto log = [&](std::string_view line) { logged.emplace_back(line); };
    // The raw \r sits inside a string value, where JSON allows no unescaped control character, so
    // this parses only because such characters are dropped beforehand.
    EXPECT_EQ(gx::dictionaryWithJsonString("{\"a\":\n\t\"b\r\"}", log), (json{{"a", "b"}}));
    // Valid JSON that is not an object gives no result and no log line; only a failure to parse is
    // logged.
    EXPECT_FALSE(gx::dictionaryWithJsonString("[1,2]", log));
    EXPECT_FALSE(gx::dictionaryWithJsonString("\"text\"", log));
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(gx::dictionaryWithJsonString("{not json", log));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with("json解析失败："));
}

struct NoticeTest : ::testing::Test, gx::testing::BootFixture {
    std::vector<std::string> logs;
    // What the panel handed on to be opened.
    std::vector<std::string> asked;
    // Builds a panel without a server reply, so a test chooses type and content itself. Both
    // callbacks capture this, so the panel must not call them once the fixture is gone.
    std::shared_ptr<gx::JHGXNoticeView> make(const std::string& type, const std::string& content) {
        auto panel = std::make_shared<gx::JHGXNoticeView>(
            *kit.fonts, &fetcher, app.windows().screen(), [this](const std::string& url) { asked.push_back(url); },
            [this](std::string_view line) { logs.emplace_back(line); });
        panel->notice_type = type;
        panel->notice_content = content;
        panel->notice_title = "公告";
        return panel;
    }
};

TEST_F(NoticeTest, TheLaunchNoticeShowsCentredTextOverACoverUntilItsButton) {
    // The fixture's launch asked for the notice.
    const auto requests = requestsTo("/init");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["form"], (json{{"platform_id", "256"}, {"game_id", "g-100"}, {"os_type", "2"}}));
    // Order matters: the cover lies at the bottom and the panel above it.
    ASSERT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews()[0]->accessibilityId(), "gx.notice.cover");
    const auto* panel = dynamic_cast<const gx::JHGXNoticeView*>(window->subviews()[1].get());
    ASSERT_TRUE(panel);
    // 375 is the shorter side of 667x375: the panel is 355 by 295, centred.
    EXPECT_EQ(panel->frame(), (platform::ui::Rect{156, 40, 355, 295}));
    EXPECT_EQ(panel->textView().text(), "欢迎来到游戏。");
    EXPECT_FALSE(panel->textView().hidden());
    EXPECT_GT(panel->textView().contentInset().top, 0) << "a short text is centred";
    // The point lies outside the panel, which starts at 156, 40, so the cover takes the touch: tap
    // returns true, yet nothing closes.
    EXPECT_TRUE(app.windows().tap({3, 3}));
    loop.runUntilIdle();
    EXPECT_EQ(window->subviews().size(), 2u) << "the cover does nothing";
    ASSERT_TRUE(tap("gx.notice.sure"));
    // The button takes away the cover together with the panel; a cover left behind would go on
    // catching touches.
    EXPECT_TRUE(window->subviews().empty());
}

// The title bar runs across the whole card, its red reaching the card's right edge as its left,
// inside the card's rounded corners.
TEST_F(NoticeTest, TheTitleBarReachesBothEdgesOfTheCard) {
    auto* panel = dynamic_cast<gx::JHGXNoticeView*>(window->subviews().at(1).get());
    ASSERT_TRUE(panel);
    platform::ui::View* title = panel->viewWithAccessibilityId("gx.notice.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), (platform::ui::Rect{0, 0, panel->frame().size.width, 44}));
    const platform::ui::RgbaPixels shown = platform::ui::Renderer(*kit.fonts, images).renderScreen(app.windows());
    const double scale = app.windows().screen().scale;
    // Takes a position in points and returns red, green and blue. Each coordinate is scaled to
    // whole pixels before the row is multiplied by the width, and each pixel takes four bytes. At
    // a scale of 2, the point 159, 70 is column 318 of row 140.
    const auto at = [&](double x, double y) {
        const size_t i = (static_cast<size_t>(y * scale) * static_cast<size_t>(shown.width) + static_cast<size_t>(x * scale)) * 4;
        return std::array<int, 3>{shown.pixels[i], shown.pixels[i + 1], shown.pixels[i + 2]};
    };
    const platform::ui::Rect card = panel->frame();
    const std::array<int, 3> red{246, 71, 32};
    // Samples x 159 and x 508, three points inside each edge. A height of 30 below the card's top
    // is still within the 44-point bar, and the tolerance of 8 per channel allows small rendering
    // differences.
    for (const double x : {card.minX() + 3, card.maxX() - 3}) {
        const auto px = at(x, card.minY() + 30);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[static_cast<size_t>(c)], red[static_cast<size_t>(c)], 8) << "at x " << x;
    }
    // The very corner is rounded off: what shows there is the cover, not the bar's red.
    EXPECT_NE(at(card.maxX() - 1, card.minY() + 1), red);
}

TEST_F(NoticeTest, ALongTextStaysOnTopAndFittingShrinksItNoFurtherThanTheFloor) {
    clearWindow();
    std::string longText;
    // 400 times 8 characters, far too much for the panel at any permitted font size.
    for (int i = 0; i < 400; ++i) longText += "很长的公告内容，";
    auto panel = make("1", longText);
    panel->show(*window);
    // Centring applies only to text shorter than its view; an inset here would push the start of a
    // long text down.
    EXPECT_EQ(panel->textView().contentInset().top, 0);
    panel->contentSizeToFit();
    const auto& runs = panel->textView().attributedText().runs();
    ASSERT_FALSE(runs.empty());
    // Shrinking ends exactly at the floor even though the text still does not fit.
    EXPECT_EQ(runs[0].attributes.fontSize, gx::kNoticeMinFontSize);
    EXPECT_EQ(runs[0].attributes.fontName, "Helvetica Neue") << "the shrink steps take the narrower face";
    EXPECT_TRUE(panel->textView().scrollEnabled) << "what does not fit scrolls";

    // A short text that fits keeps the system font at 18.
    auto short_ = make("1", "欢迎来到游戏。");
    short_->show(*window);
    ASSERT_FALSE(short_->textView().attributedText().runs().empty());
    EXPECT_EQ(short_->textView().attributedText().runs()[0].attributes.fontName, "PingFang SC");
    EXPECT_EQ(short_->textView().attributedText().runs()[0].attributes.fontSize, 18);

    // A text that fits at a smaller size stops shrinking there.
    std::string medium;
    for (int i = 0; i < 20; ++i) medium += "公告内容，";
    auto second = make("1", medium);
    second->show(*window);
    // contentSizeToFit is not called here, so show itself has to leave a text of this length, 100
    // characters, fitting its view.
    const double fit = second->textView().contentSize(*kit.fonts).height;
    EXPECT_LE(fit, second->textView().frame().size.height);
}

TEST_F(NoticeTest, ALinkNoticeMarksItsLinkAndOpensOnlyWebAddressesOncePerTap) {
    clearWindow();
    struct Case {
        json content;
        std::string text;
        bool linked;
        std::vector<std::string> opened;
    };
    // The rows cover a web address, a link whose address has another scheme, a text that lacks the
    // words to be linked, and content that is not an object. The second is still marked as a link
    // but opens nothing.
    const Case cases[] = {
        {{{"content", "点击这里查看详情"}, {"url_content", "这里"}, {"url", "https://example.com/a"}},
         "点击这里查看详情", true, {"https://example.com/a"}},
        {{{"content", "点击这里查看详情"}, {"url_content", "这里"}, {"url", "gxapp://back"}}, "点击这里查看详情", true, {}},
        {{{"content", "没有链接"}, {"url_content", "这里"}, {"url", "https://example.com/a"}}, "没有链接", false, {}},
        {json::array({1, 2}), "", false, {}},
    };
    for (const Case& c : cases) {
        asked.clear();
        // For type "3" the content is itself JSON text, holding the words to show, the part to
        // link and the address.
        auto panel = make("3", c.content.dump());
        panel->show(*window);
        const platform::ui::AttributedString& text = panel->textView().attributedText();
        EXPECT_EQ(text.utf8(), c.text) << c.content.dump();
        // Position 2 is where 这里 starts in 点击这里查看详情. The empty text of the last row has no
        // position to ask about.
        const auto at = text.empty() ? std::nullopt : text.attributesAt(2);
        // The text carries this fixed marker and not the real address, which the panel supplies
        // when the link is tapped.
        const bool linked = at && at->first.link == std::optional<std::string>("wenzilianjie://");
        EXPECT_EQ(linked, c.linked) << c.content.dump();
        if (linked) {
            // Start and length are counted in characters, not UTF-8 bytes, where 这里 would start at
            // 6.
            EXPECT_EQ(at->second, (platform::ui::TextRange{2, 2}));
            auto& view = panel->textView();
            // False keeps the text view from opening the marker itself; the panel handles the tap
            // through its own opener.
            EXPECT_FALSE(view.shouldInteractWithUrl(view, "wenzilianjie://", at->second));
        }
        // The whole list is compared, so an address opened twice for one tap fails as well.
        EXPECT_EQ(asked, c.opened) << c.content.dump();
        panel->sureBtnClick();
    }
    // Content that cannot be parsed must not stop show from returning.
    make("3", "{broken")->show(*window);
    EXPECT_FALSE(logs.empty()) << "the parse error is logged";
}

TEST_F(NoticeTest, AWebNoticeOpensTheLinkItsPageAsksFor) {
    clearWindow();
    auto panel = make("2", "");
    panel->notice_url = "about:blank";
    panel->show(*window);
    EXPECT_TRUE(panel->textView().hidden());
    EXPECT_FALSE(panel->webView().hidden());
    // Builds what the page posts: an object as JSON text, whose data is in turn a string of JSON,
    // hence the inner dump in the calls below.
    const auto message = [](const json& action, const json& data) {
        return json{{"action", action}, {"data", data}}.dump();
    };
    auto& web = panel->webView();
    // Four messages that must open nothing: another action, data that is an array, a message that
    // is an array, and an address that is not a web one. postScriptMessage returns true for these
    // too, so only asked tells them apart from the valid one.
    EXPECT_TRUE(web.postScriptMessage("eventComplete", message("close", json{{"link", "https://example.com/x"}}.dump())));
    EXPECT_TRUE(web.postScriptMessage("eventComplete", message("openurl", "[1]")));
    EXPECT_TRUE(web.postScriptMessage("eventComplete", "[\"openurl\"]"));
    EXPECT_TRUE(web.postScriptMessage("eventComplete", message("openurl", json{{"link", "gxapp://pay"}}.dump())));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(web.postScriptMessage("eventComplete", message("openurl", json{{"link", "https://example.com/b"}}.dump())));
    loop.runUntilIdle();
    // Exact equality after the loop has run also catches an opening that one of the earlier
    // messages had merely delayed.
    EXPECT_EQ(asked, std::vector<std::string>{"https://example.com/b"});
}

}  // namespace
