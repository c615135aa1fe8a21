// A page's text as the text-only web view shows it: the title, then headings, paragraphs and list
// items made of runs, the runs inside links carrying the link's absolute address.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// Limits on what a page yields; text past them is left out.
// Markup is read up to the tag that would pass one of these caps.
inline constexpr size_t kMaxWebPageTags = 65536;
inline constexpr size_t kMaxWebPageDepth = 256;
inline constexpr size_t kMaxWebPageTextBytes = 256 * 1024;
inline constexpr size_t kMaxWebPageBlocks = 2048;
inline constexpr size_t kMaxWebBlockRuns = 256;
inline constexpr size_t kMaxWebTitleBytes = 1024;
// Addresses of the page's links together; later links are plain text.
inline constexpr size_t kMaxWebPageLinkBytes = 1024 * 1024;

enum class WebBlockKind { Heading, Paragraph, ListItem };

struct WebTextRun {
    std::string text;
    // The absolute address the run links to; empty outside links.
    std::string link;
    friend bool operator==(const WebTextRun&, const WebTextRun&) = default;
};

struct WebTextBlock {
    WebBlockKind kind = WebBlockKind::Paragraph;
    // 1 to 6 for headings, 0 otherwise.
    int level = 0;
    std::vector<WebTextRun> runs;
    // The runs' text joined.
    std::string text() const;
};

struct WebPageText {
    std::string title;
    std::vector<WebTextBlock> blocks;
};

// Parses the page (HTML, any bytes) and reads its text: white space collapsed, line breaks kept,
// scripts, styles and the head left out, links read against `pageUrl` (a link that does not read
// as an address is plain text). Every run holds text; no block is empty.
WebPageText webPageText(std::string_view html, std::string_view pageUrl);

}  // namespace platform::ui
