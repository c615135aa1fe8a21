// A landscape gift page where the gifts window lays it: the game behind, the letterboxed window's
// panel, and the content table on it bound with the demo's menu. Kept with the page.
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

// Shows the demo's menu on the page of `pages` that takes it, at the tier.
GiftTableHost& showGiftTable(platform::ui::Window& window, GalleryContext& context, gx::GiftPageTable pages,
                             const std::string& menuId, int tier = 0);

}  // namespace gallery
