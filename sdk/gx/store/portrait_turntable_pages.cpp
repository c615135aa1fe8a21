// The portrait store's turntable pages by menu class.
#include "sdk/gx/store/portrait_turntable_pages.h"

namespace gx {

// Registers the turntable pages for menus 12, 13 and 15, and gives the super turntable its own
// frame for the gift just claimed. That frame is set after the shared step, so it holds whatever
// the shared step did.
void GXPorSuperTurnTableCell::showDayGiftClaimed() {
    GXSuperTurnTable::showDayGiftClaimed();
    dayGiftImage().setFrame({P(313), P(385), P(62), P(60)});
}

void addPortraitStorePages(PortraitStorePageTable& pages) {
    pages.add(12, GXPorWelfareTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXPorWelfareTurnTableCell>(services); });
    pages.add(13, GXPorSuperTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXPorSuperTurnTableCell>(services); });
    pages.add(15, GXPorBugTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXPorBugTurnTableCell>(services); });
}

}  // namespace gx
