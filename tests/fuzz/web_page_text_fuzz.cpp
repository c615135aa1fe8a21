// Fuzz target: a web page read as the text-only web view shows it (title, blocks of runs, links
// read against the page address).
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "platform/foundation/url_opener.h"
#include "platform/ui/web_page_text.h"

namespace larch::fuzz {
namespace {

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool webFuzzValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

bool fuzzWebPageText(const uint8_t* data, size_t size) {
    const platform::ui::WebPageText page = platform::ui::webPageText(asText(data, size), "http://fuzz.test/dir/page.html");
    require(page.title.size() <= platform::ui::kMaxWebTitleBytes, "the title keeps to its cap");
    require(webFuzzValidUtf8(page.title), "the title is UTF-8");
    require(page.blocks.size() <= platform::ui::kMaxWebPageBlocks, "blocks keep to their cap");
    size_t total = 0, linkBytes = 0;
    for (const platform::ui::WebTextBlock& block : page.blocks) {
        require(!block.runs.empty(), "no block is empty");
        require(block.runs.size() <= platform::ui::kMaxWebBlockRuns, "runs keep to their cap");
        const bool heading = block.kind == platform::ui::WebBlockKind::Heading;
        require(heading ? block.level >= 1 && block.level <= 6 : block.level == 0, "only headings have levels");
        for (const platform::ui::WebTextRun& run : block.runs) {
            require(!run.text.empty(), "no run is empty");
            require(webFuzzValidUtf8(run.text), "run text is UTF-8");
            require(run.link.empty() || platform::UrlOpener::schemeOf(run.link).has_value(), "links are absolute");
            total += run.text.size();
            linkBytes += run.link.size();
        }
        require(block.text().find_first_not_of(" \n") != std::string::npos, "a block holds more than spaces");
    }
    require(total <= platform::ui::kMaxWebPageTextBytes, "the text keeps to its cap");
    require(linkBytes <= platform::ui::kMaxWebPageLinkBytes, "link addresses keep to their cap");
    return !page.blocks.empty();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzWebPageText)
