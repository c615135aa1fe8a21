// A mall page where its window lays it: the game behind and the letterboxed window's panel; for the
// landscape gift pages, the content table on it bound with the demo's menu, kept with the page.
#pragma once

#include "tools/sdk-gallery/pages/demo_mall.h"

#include "sdk/gx/pages/gifts_content_table.h"

#include <memory>
#include <string>

namespace gallery {

struct GiftTableHost {
    // The pages keep the landscape window's units on any screen, as the window makes them.
    explicit GiftTableHost(GalleryContext& context) : mall(context, true) {}
    // The table laid out (its cells bound, their pictures asked for) and nothing under way.
    bool settled() const;

    DemoMall mall;
    std::unique_ptr<gx::GXJHRightBaseController> table;
    gx::MenuTable menus;
};

// Adds the game behind and the panel of a window of the orientation, letterboxed in the window's
// design box (667 by 375 units, or 375 by 667), and answers the panel.
platform::ui::View& addMallPanel(platform::ui::Window& window, const gx::GXViewKit& kit, bool landscape);

// Shows the demo's menu on the page of `pages` that takes it, at the tier.
GiftTableHost& showGiftTable(platform::ui::Window& window, GalleryContext& context, gx::GiftPageTable pages,
                             const std::string& menuId, int tier = 0);

}  // namespace gallery
