// The landscape table of page classes.
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/foundation/value_text.h"

namespace gx {

// Reads a menu id as an integer by wrapping it in a JSON string for the shared value reader, and
// gives the landscape page table its base page factory.
std::int64_t menuClassOf(std::string_view menuId) {
    const nlohmann::json text = std::string(menuId);
    return platform::integerOfValue(&text);
}

GiftPageTable::GiftPageTable()
    : PageClassTable(GXRightViewCell::kKind,
                     [](const GXPageServices& services) { return std::make_shared<GXRightViewCell>(services); }) {}

}  // namespace gx
