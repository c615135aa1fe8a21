// A page's text as the web view reads it: blocks by kind, collapsed white space, links read against
// the page address, and the parts of a page that are not text left out.
#include "platform/ui/web_page_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform::ui;

namespace platform::ui {
void PrintTo(const WebTextRun& run, std::ostream* out) { *out << '"' << run.text << "\" -> " << run.link; }
}  // namespace platform::ui

namespace {

constexpr const char* kPage = "http://example.test/docs/page.html";

std::vector<std::string> blockTexts(const WebPageText& page) {
    std::vector<std::string> out;
    for (const WebTextBlock& block : page.blocks) out.push_back(block.text());
    return out;
}

}  // namespace

TEST(WebPageText, TitleHeadingsParagraphsAndListItems) {
    const WebPageText page = webPageText(
        "<html><head><title>  公告\n 标题 </title><style>p{color:red}</style><script>var a='hidden';</script></head>"
        "<body><h1>Welcome</h1><p>First   line<br>second\tline</p><ul><li>one</li><li><p>two</p></li></ul>"
        "<h3>Small</h3><div>loose <b>bold</b> text</div><noscript>no</noscript></body></html>",
        kPage);
    EXPECT_EQ(page.title, "公告 标题");
    ASSERT_EQ(page.blocks.size(), 6u);
    EXPECT_EQ(blockTexts(page),
              (std::vector<std::string>{"Welcome", "First line\nsecond line", "one", "two", "Small", "loose bold text"}));
    EXPECT_EQ(page.blocks[0].kind, WebBlockKind::Heading);
    EXPECT_EQ(page.blocks[0].level, 1);
    EXPECT_EQ(page.blocks[1].kind, WebBlockKind::Paragraph);
    EXPECT_EQ(page.blocks[2].kind, WebBlockKind::ListItem);
    // A paragraph inside a list item stays a list item.
    EXPECT_EQ(page.blocks[3].kind, WebBlockKind::ListItem);
    EXPECT_EQ(page.blocks[4].level, 3);
}

TEST(WebPageText, LinksAreRunsReadAgainstThePage) {
    const WebPageText page = webPageText(
        "<p>Read <a href='next.html?a=1#top'>the next page</a>, <a href='/root'>root</a>, "
        "<a href='https://other.test/x'>other</a> or <a href='holvet://rw?id=3'>the app</a>.</p>"
        "<p><a>no address</a> <a href='http://[bad'>broken</a> <a href='0app://x'>digit</a></p>",
        kPage);
    ASSERT_EQ(page.blocks.size(), 2u);
    const std::vector<WebTextRun> expected = {
        {"Read ", ""},
        {"the next page", "http://example.test/docs/next.html?a=1#top"},
        {", ", ""},
        {"root", "http://example.test/root"},
        {", ", ""},
        {"other", "https://other.test/x"},
        {" or ", ""},
        {"the app", "holvet://rw?id=3"},
        {".", ""},
    };
    EXPECT_EQ(page.blocks[0].runs, expected);
    // Links without an address that reads are plain text.
    ASSERT_EQ(page.blocks[1].runs.size(), 1u);
    EXPECT_EQ(page.blocks[1].runs[0], (WebTextRun{"no address broken digit", ""}));
}

TEST(WebPageText, WithoutABaseOnlyAbsoluteLinksCount) {
    const WebPageText page = webPageText("<p><a href='a.html'>relative</a> <a href='http://x.test/'>absolute</a></p>", "");
    ASSERT_EQ(page.blocks.size(), 1u);
    ASSERT_EQ(page.blocks[0].runs.size(), 2u);
    EXPECT_EQ(page.blocks[0].runs[0].link, "");
    EXPECT_EQ(page.blocks[0].runs[1].link, "http://x.test/");
}

TEST(WebPageText, LinkAddressesStopAtTheirCap) {
    // Short links read against a long page address add up past the cap.
    const std::string base = "http://example.test/" + std::string(4000, 'p') + "/page.html";
    std::string html = "<p>";
    for (int i = 0; i < 400; ++i) html += "<a href=a>x</a> ";
    const WebPageText page = webPageText(html, base);
    // Runs past a block's cap go on in the next block.
    EXPECT_GT(page.blocks.size(), 1u);
    size_t linked = 0, plain = 0, bytes = 0;
    for (const WebTextBlock& block : page.blocks) {
        EXPECT_LE(block.runs.size(), kMaxWebBlockRuns);
        for (const WebTextRun& run : block.runs) {
            (run.link.empty() ? plain : linked) += static_cast<size_t>(std::count(run.text.begin(), run.text.end(), 'x'));
            bytes += run.link.size();
        }
    }
    EXPECT_EQ(linked, kMaxWebPageLinkBytes / (base.size() - std::string("page.html").size() + 1));
    EXPECT_EQ(linked + plain, 400u);
    EXPECT_LE(bytes, kMaxWebPageLinkBytes);
}

TEST(WebPageText, EmptyAndOddInputsGiveNoEmptyBlocks) {
    for (const std::string& html : {std::string(), std::string("   "), std::string("<p> </p><li>\n</li><br><br>"),
                                   std::string("\0\xff\xfe<p", 6), std::string("<a href='x'>")}) {
        const WebPageText page = webPageText(html, kPage);
        for (const WebTextBlock& block : page.blocks) {
            EXPECT_FALSE(block.runs.empty());
            for (const WebTextRun& run : block.runs) EXPECT_FALSE(run.text.empty());
        }
    }
    EXPECT_TRUE(webPageText("<p> </p><li>\n</li><br><br>", kPage).blocks.empty());
}

TEST(WebPageText, TextAndBlocksStopAtTheirCaps) {
    std::string many;
    for (size_t i = 0; i < kMaxWebPageBlocks + 50; ++i) many += "<p>x</p>";
    EXPECT_EQ(webPageText(many, kPage).blocks.size(), kMaxWebPageBlocks);

    const std::string longText = "<p>" + std::string(kMaxWebPageTextBytes + 1000, 'a') + "</p><p>after</p>";
    const WebPageText cut = webPageText(longText, kPage);
    ASSERT_EQ(cut.blocks.size(), 1u);
    EXPECT_EQ(cut.blocks[0].text().size(), kMaxWebPageTextBytes);

    // A cut never splits a character: 3-byte characters across the cap.
    std::string chinese = "<p>";
    for (size_t i = 0; i < kMaxWebPageTextBytes / 3 + 10; ++i) chinese += "字";
    const std::string text = webPageText(chinese, kPage).blocks.at(0).text();
    EXPECT_LE(text.size(), kMaxWebPageTextBytes);
    EXPECT_EQ(text.size() % 3, 0u);
}

TEST(WebPageText, MarkupIsReadUpToTheTagAndDepthCaps) {
    // Nesting past the depth cap: the markup ends where it passes.
    std::string deep;
    for (size_t i = 0; i < 20000; ++i) deep += "<span>";
    deep += "end";
    EXPECT_TRUE(webPageText(deep, kPage).blocks.empty());
    std::string shallow = "<p>top</p>";
    for (size_t i = 0; i + 10 < kMaxWebPageDepth; ++i) shallow += "<div>";
    shallow += "deep text";
    EXPECT_EQ(blockTexts(webPageText(shallow, kPage)), (std::vector<std::string>{"top", "deep text"}));

    // Unmatched end tags do not hide depth; matched ones, siblings that close each other, void
    // elements and script text do not count as depth.
    for (const char* unit : {"<div></x>", "<div><table><tr><td></div>", "<!-- x --!><div>", "<!--><div>",
                             "<svg><style></style><div>", "<select><title><input><div>"}) {
        std::string unmatched;
        for (size_t i = 0; i < 5000; ++i) unmatched += unit;
        unmatched += "lost-->";
        const WebPageText page = webPageText(unmatched, kPage);
        EXPECT_TRUE(page.blocks.empty() || page.blocks.back().text().find("lost") == std::string::npos) << unit;
    }
    std::string flat = "<script>for (i = 0; i<n; i++) { a<b; }</script><ul>";
    for (size_t i = 0; i < 900; ++i) flat += "<li>item<br><img src=x><div><b>x</b></div>";
    flat += "</ul><p>kept</p>";
    const WebPageText page = webPageText(flat, kPage);
    ASSERT_FALSE(page.blocks.empty());
    EXPECT_EQ(page.blocks.back().text(), "kept");

    // Tags past the tag cap are not read.
    std::string many;
    for (size_t i = 0; i < kMaxWebPageTags; ++i) many += "<b>";
    many += "<p>after the cap</p>";
    EXPECT_TRUE(webPageText(many, kPage).blocks.empty());
}
