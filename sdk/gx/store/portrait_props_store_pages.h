// The portrait store's props pages: the resource cabinet (menu 11) and the sponsor VIP page (menu 14).
#pragma once

#include "sdk/gx/store/portrait_store_base_cell.h"

namespace gx {

void addPortraitPropsStorePages(PortraitStorePageTable& pages);

}  // namespace gx
