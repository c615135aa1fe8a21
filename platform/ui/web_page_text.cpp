// Page text from gumbo's tree, walked with an explicit stack; the markup is cut first where it
// passes the tag or nesting cap, which bound gumbo's time and its own recursion.
#include "platform/ui/web_page_text.h"

#include "platform/foundation/url_resolve.h"

#include <gumbo.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>

namespace platform::ui {
namespace {

// Turns an HTML page into a title and a list of text blocks, each made of runs with or without a
// link. webPageText cuts the markup, parses it into a tree that WebGumboParse owns, reads the
// title, then walks the tree in document order and feeds text, breaks, blocks and links to a
// WebTextCollector. The collector keeps one unfinished block and stacks of the surrounding block
// kinds and links, so enter and leave calls must pair up. The walk stops early once the collector
// is full. Node text belongs to the tree, so the parse must outlive the walk.
class WebGumboParse {
public:
    explicit WebGumboParse(std::string_view text) {
        output_ = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    }
    ~WebGumboParse() {
        if (output_) gumbo_destroy_output(&kGumboDefaultOptions, output_);
    }
    WebGumboParse(const WebGumboParse&) = delete;
    WebGumboParse& operator=(const WebGumboParse&) = delete;
    const GumboNode* root() const { return output_ ? output_->root : nullptr; }

private:
    GumboOutput* output_ = nullptr;
};

bool webIsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char webLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The tag name at `at` (lower case, letters and digits), and the index after it.
std::string webTagName(std::string_view html, size_t& at) {
    std::string name;
    while (at < html.size() && (webIsLetter(html[at]) || (html[at] >= '0' && html[at] <= '9'))) {
        // Keeps 16 characters but passes over the whole name: a 20-letter name yields 16 letters
        // while `at` moves by 20. Longer names that share those 16 compare equal.
        if (name.size() < 16) name += webLower(html[at]);
        ++at;
    }
    return name;
}

// Only the page side is lowered, so the needle must already be lower case: "title" finds "TITLE",
// but not the other way round.
size_t webFindNoCase(std::string_view html, std::string_view needle, size_t from) {
    for (size_t i = from; i + needle.size() <= html.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && webLower(html[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

bool webIsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Where the comment opening at `at` ends (after its '>'), as the HTML tokenizer ends it.
size_t webCommentEnd(std::string_view html, size_t at) {
    // These two short forms end at once; the searches below start at + 4 and would miss their
    // endings.
    if (html.substr(at, 5) == "<!-->") return at + 5;
    if (html.substr(at, 6) == "<!--->") return at + 6;
    const size_t plain = html.find("-->", at + 4), bang = html.find("--!>", at + 4);
    if (plain == std::string_view::npos && bang == std::string_view::npos) return std::string_view::npos;
    // npos is the largest size_t, so a missing ending loses the comparison. With the plain ending
    // at 10 and the other at 5, the comment ends at 5 + 4 = 9.
    return plain < bang ? plain + 3 : bang + 4;
}

// The markup cut before the tag that would pass the tag cap or nest deeper than the depth cap.
// The HTML library's time grows with the square of the nesting depth, so the depth is estimated
// here first, never below the real one by more than a small factor: an end tag closes only the
// element on top of the estimate; elements that close their siblings and void elements do not
// nest; raw text is passed over only where no foreign or select content could make its start tag
// an ordinary one.
std::string_view webCappedMarkup(std::string_view html) {
    std::vector<std::string> open;
    size_t tags = 0;
    bool foreign = false;  // an svg, math or select element is on the estimate
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<') continue;
        if (html.substr(i, 4) == "<!--") {
            const size_t end = webCommentEnd(html, i);
            // An unclosed comment swallows the rest, so no tag is left to count.
            if (end == std::string_view::npos) break;
            i = end - 1;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        const size_t nameAt = i + (closing ? 2 : 1);
        // A '<' with no letter after it, as in "a < b", is text and is not counted.
        if (nameAt >= html.size() || !webIsLetter(html[nameAt])) continue;
        // Start and end tags both count. The cut falls before the '<' of the first tag past the
        // cap.
        if (++tags > kMaxWebPageTags) return html.substr(0, i);
        size_t after = nameAt;
        const std::string name = webTagName(html, after);
        const size_t close = html.find('>', after);
        if (close == std::string_view::npos) break;
        i = close;
        if (closing) {
            // An end tag that does not match the top is ignored, which errs on the deep side:
            // after div, b and the end of div, the estimate still holds two elements.
            if (!open.empty() && open.back() == name) {
                open.pop_back();
                // Scanned again because the popped element may have sat inside another svg, math
                // or select that is still open.
                foreign = std::any_of(open.begin(), open.end(),
                                      [](const std::string& n) { return webIsOneOf(n, {"svg", "math", "select"}); });
            }
            continue;
        }
        if (!foreign && webIsOneOf(name, {"script", "style", "textarea", "title"})) {
            // Raw text: its '<' are not tags.
            const size_t end = webFindNoCase(html, "</" + name, close + 1);
            if (end == std::string_view::npos) break;
            // The loop's ++i then lands on the '<' of the end tag, which counts toward the tag
            // cap; the raw element itself is not pushed.
            i = end - 1;
            continue;
        }
        if (html[close - 1] == '/' ||
            webIsOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                              "source", "track", "wbr", "p", "li", "dt", "dd", "tr", "td", "th", "option"}))
            continue;
        // With a cap of D, D elements may be open and the next one that would nest is cut off from
        // its '<' on. The result is a view into the caller's buffer.
        if (open.size() >= kMaxWebPageDepth) return html.substr(0, nameAt - 1);
        open.push_back(name);
        foreign = foreign || webIsOneOf(name, {"svg", "math", "select"});
    }
    return html;
}

// The walk drops these elements before it queues their children, so their whole subtree gives no
// text. The page title is read separately by webTitleOf.
bool webSkippedTag(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_HEAD: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_SVG: case GUMBO_TAG_MATH: case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_OBJECT: case GUMBO_TAG_CANVAS: case GUMBO_TAG_SELECT: case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_TITLE:
            return true;
        default:
            return false;
    }
}

// Elements that end the text before them and start a block of their own.
bool webBlockTag(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_MAIN: case GUMBO_TAG_NAV:
        case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE: case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TR: case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
        case GUMBO_TAG_DD: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_FORM:
        case GUMBO_TAG_FIELDSET: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_CENTER: case GUMBO_TAG_HR: case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY:
        case GUMBO_TAG_LI: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
        case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_BODY:
            return true;
        default:
            return false;
    }
}

// Zero means no heading, and webPageText relies on that to choose the block's kind.
int webHeadingLevel(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_H1: return 1;
        case GUMBO_TAG_H2: return 2;
        case GUMBO_TAG_H3: return 3;
        case GUMBO_TAG_H4: return 4;
        case GUMBO_TAG_H5: return 5;
        case GUMBO_TAG_H6: return 6;
        default: return 0;
    }
}

// A non-breaking space is two other bytes in UTF-8, so it stays part of a word and does not
// collapse.
bool webIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// At most `limit` bytes of valid UTF-8 text, cut before a character that would not fit.
size_t webUtf8Cut(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // Steps back over continuation bytes. For "aé" (61 C3 A9) and a limit of 2, text[2] is A9, so
    // the cut moves to 1 and only "a" stays.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

struct WebBlockContext {
    WebBlockKind kind;
    int level;
};

// Collapses white space and gathers text in current_ until flush moves it to the page under the
// innermost context. The byte and block caps hold for the whole page, the run cap for a single
// block.
class WebTextCollector {
public:
    explicit WebTextCollector(std::string_view pageUrl) : pageUrl_(pageUrl) {}

    void enterBlock(WebBlockKind kind, int level) {
        // The text gathered so far belongs to the outer block, so it goes out before the context
        // changes.
        flush();
        // A paragraph inside a heading or list item keeps the outer kind.
        if (kind == WebBlockKind::Paragraph && !contexts_.empty()) {
            kind = contexts_.back().kind;
            level = contexts_.back().level;
        }
        // Pushed even when inherited, so that leaveBlock pops the entry of its own element.
        contexts_.push_back({kind, level});
    }
    void leaveBlock() {
        flush();
        if (!contexts_.empty()) contexts_.pop_back();
    }
    void enterLink(const GumboElement& element) {
        const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
        // Past the cap, links are plain text.
        std::string link;
        // Being under the cap here also keeps the subtraction below from wrapping. With 10 bytes
        // left, a 12-byte link becomes plain text and a later 8-byte one still fits.
        if (href && linkBytes_ < kMaxWebPageLinkBytes) {
            if (auto resolved = resolveUrl(pageUrl_, href->value); resolved && resolved->size() <= kMaxWebPageLinkBytes - linkBytes_)
                link = std::move(*resolved);
        }
        linkBytes_ += link.size();
        // An empty entry means no link; it is pushed too, so that leaveLink does not pop an outer
        // link.
        links_.push_back(std::move(link));
    }
    void leaveLink() {
        if (!links_.empty()) links_.pop_back();
    }
    void lineBreak() {
        if (current_.runs.empty()) return;
        trimTrailingSpace();
        append("\n");
        // Drops the white space after the break: "a ", a break and " b" give "a", a newline and
        // "b", with no spaces.
        lastSpace_ = true;
    }
    void text(std::string_view text) {
        for (size_t i = 0; i < text.size() && !full();) {
            if (webIsSpace(text[i])) {
                // White space becomes one space even across calls, so "a " and then " b" give "a
                // b"; at the start of a block it gives none.
                if (!lastSpace_ && !current_.runs.empty()) append(" ");
                lastSpace_ = true;
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && !webIsSpace(text[end])) ++end;
            append(text.substr(i, end - i));
            lastSpace_ = false;
            i = end;
        }
    }
    bool full() const { return textBytes_ >= kMaxWebPageTextBytes || page_.blocks.size() >= kMaxWebPageBlocks; }

    WebPageText finish() {
        flush();
        return std::move(page_);
    }
    std::string& title() { return page_.title; }

private:
    void append(std::string_view piece) {
        const std::string& link = links_.empty() ? kNoLink : links_.back();
        if (current_.runs.empty() || current_.runs.back().link != link) {
            // A block with too many runs is split. The rest goes on in a new block of the same
            // kind, as contexts_ is unchanged, and white space does not open it.
            if (current_.runs.size() >= kMaxWebBlockRuns) {
                flush();
                if (piece == " " || piece == "\n") return;
            }
            current_.runs.push_back({std::string(), link});
        }
        // textBytes_ stays at or below the cap, so this cannot wrap.
        const size_t room = kMaxWebPageTextBytes - textBytes_;
        const size_t take = webUtf8Cut(piece, room);
        current_.runs.back().text.append(piece.substr(0, take));
        textBytes_ += take;
        // A cut piece fills the page even if a few bytes are left, or a shorter later word would
        // be joined on after the gap. With 2 bytes of room, "a€" (4 bytes) yields "a" and the
        // count jumps to the cap.
        if (take < piece.size()) textBytes_ = kMaxWebPageTextBytes;
    }
    void trimTrailingSpace() {
        // A run emptied by trimming is removed, so that trimming goes on into the run before it.
        while (!current_.runs.empty()) {
            std::string& last = current_.runs.back().text;
            while (!last.empty() && last.back() == ' ') last.pop_back();
            if (!last.empty()) return;
            current_.runs.pop_back();
        }
    }
    void flush() {
        trimTrailingSpace();
        // Breaks at the end of a block say nothing.
        while (!current_.runs.empty()) {
            std::string& last = current_.runs.back().text;
            while (!last.empty() && (last.back() == '\n' || last.back() == ' ')) last.pop_back();
            if (!last.empty()) break;
            current_.runs.pop_back();
        }
        // A block left without text is dropped, so empty elements add nothing to the page.
        if (!current_.runs.empty() && page_.blocks.size() < kMaxWebPageBlocks) {
            const WebBlockContext context = contexts_.empty() ? WebBlockContext{WebBlockKind::Paragraph, 0} : contexts_.back();
            current_.kind = context.kind;
            current_.level = context.level;
            page_.blocks.push_back(std::move(current_));
        }
        current_ = WebTextBlock();
        lastSpace_ = true;
    }

    static inline const std::string kNoLink;
    std::string pageUrl_;
    WebPageText page_;
    WebTextBlock current_;
    std::vector<WebBlockContext> contexts_;
    std::vector<std::string> links_;
    // Counts bytes as they are appended; trimmed ones are not given back.
    size_t textBytes_ = 0;
    size_t linkBytes_ = 0;
    bool lastSpace_ = true;
};

// The first title element's text, collapsed.
std::string webTitleOf(const GumboNode* root) {
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        // The node is a union: a document keeps its children in one member, elements and templates
        // in another.
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TITLE) {
            std::string title;
            bool space = true;
            for (unsigned i = 0; i < children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE) continue;
                for (const char* c = child->v.text.text; *c; ++c) {
                    if (webIsSpace(*c)) {
                        if (!space) title += ' ';
                        space = true;
                    } else {
                        title += *c;
                        space = false;
                    }
                }
            }
            while (!title.empty() && title.back() == ' ') title.pop_back();
            title.resize(webUtf8Cut(title, kMaxWebTitleBytes));
            return title;
        }
        // Pushed in reverse, so the first child is popped first and the first title in document
        // order is found.
        for (unsigned i = children.length; i > 0; --i) pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    return {};
}

}  // namespace

std::string WebTextBlock::text() const {
    std::string out;
    for (const WebTextRun& run : runs) out += run.text;
    return out;
}

WebPageText webPageText(std::string_view html, std::string_view pageUrl) {
    const WebGumboParse parse(webCappedMarkup(html));
    const GumboNode* root = parse.root();
    if (!root) return {};
    WebTextCollector collector(pageUrl);
    collector.title() = webTitleOf(root);
    // An element that is walked goes on the stack twice, once to enter it and once to leave it.
    struct Step {
        const GumboNode* node;
        bool leaving;
    };
    std::vector<Step> steps{{root, false}};
    // Stopping early skips the leave steps still queued; finish then flushes the unfinished block
    // under its current context.
    while (!steps.empty() && !collector.full()) {
        const Step step = steps.back();
        steps.pop_back();
        const GumboNode* node = step.node;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            collector.text(node->v.text.text);
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& element = node->v.element;
        const bool block = webBlockTag(element.tag);
        const bool link = element.tag == GUMBO_TAG_A;
        if (step.leaving) {
            if (link) collector.leaveLink();
            if (block) collector.leaveBlock();
            continue;
        }
        // Tested before anything is entered or queued, so a skipped element needs no leave step.
        if (webSkippedTag(element.tag)) continue;
        if (element.tag == GUMBO_TAG_BR) {
            collector.lineBreak();
            continue;
        }
        if (block) {
            const int level = webHeadingLevel(element.tag);
            const WebBlockKind kind = level > 0                       ? WebBlockKind::Heading
                                      : element.tag == GUMBO_TAG_LI ? WebBlockKind::ListItem
                                                                    : WebBlockKind::Paragraph;
            collector.enterBlock(kind, level);
        }
        if (link) collector.enterLink(element);
        // Lies under the children, so it comes up after the whole subtree. For a heading with "Hi
        // " and a link, the order is enter heading, text, enter link, its text, leave link, leave
        // heading.
        steps.push_back({node, true});
        for (unsigned i = element.children.length; i > 0; --i)
            steps.push_back({static_cast<const GumboNode*>(element.children.data[i - 1]), false});
    }
    return collector.finish();
}

}  // namespace platform::ui
