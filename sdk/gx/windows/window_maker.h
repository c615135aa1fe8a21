// The props-mall windows the core opens: the landscape gifts, super-discount and store windows with
// every page class known here.
#pragma once

#include "sdk/gx/store/portrait_store_base_cell.h"
#include "sdk/gx/store/store_page_table.h"
#include "sdk/gx/windows/gifts_window.h"

#include <filesystem>

namespace gx {

// The page classes of the landscape gift pages, by menu class. `propertyList` is the application's
// GXJHPLIST file (its "openRecharge"); an empty path reads as no such key.
GiftPageTable landscapeGiftPages(const std::filesystem::path& propertyList);
// The page classes of the portrait gift pages, by menu class; `propertyList` as above.
PortraitPageTable portraitGiftPages(const std::filesystem::path& propertyList);
// The page classes of the landscape store, by menu class.
StorePageTable landscapeStorePages();
// The page classes of the portrait store, by menu class.
PortraitStorePageTable portraitStorePages();
// Makes the window of a type and orientation with the services; they outlive the windows.
MallWindowMaker mallWindowMaker(GiftWindowServices services);

}  // namespace gx
