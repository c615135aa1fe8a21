// The portrait gift windows' page classes.
#include "sdk/gx/pages/portrait_content_table.h"

namespace gx {

PortraitPageTable::PortraitPageTable()
    : PageClassTable(GXPorContentGiftCell::kKind,
                     [](const GXPageServices& services) { return GXPorContentGiftCell::make(services); }) {}

}  // namespace gx
