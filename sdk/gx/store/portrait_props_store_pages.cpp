// The portrait store's props pages by menu class.
#include "sdk/gx/store/portrait_props_store_pages.h"

#include "sdk/gx/store/portrait_cabinet_page.h"
#include "sdk/gx/store/portrait_sponsor_page.h"

namespace gx {

// Ties menu classes 11 and 14 of the portrait store to their pages. Each entry added to the table
// pairs the page's kind name with a factory that makes a new shared page from the services.
void addPortraitPropsStorePages(PortraitStorePageTable& pages) {
    pages.add(11, GXPorResourceCabinetCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXPorResourceCabinetCell>(services); });
    pages.add(14, GXPorSponsorVIPPropsCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXPorSponsorVIPPropsCell>(services); });
}

}  // namespace gx
