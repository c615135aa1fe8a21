// What the portrait limited-time, online-welfare and holiday-welfare pages share on the portrait
// base page: the bound menu id, the daily gift's look queued at each binding, the bottom tip's
// shadowed text, the daily gift claim and claims that end in a refresh; and the registration of
// the pages by menu id.
#pragma once

#include "sdk/gx/pages/gift_page_base.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"
#include "sdk/gx/pages/portrait_content_table.h"

#include "platform/ui/attributed_text.h"

#include <string>
#include <string_view>

namespace gx {

class PortraitGiftPage : public GXPorContentGiftCell {
public:
    PortraitGiftPage(const GXPageServices& services, std::string reuseIdentifier);

    // Claims the daily free gift of the menu bound last.
    void dayGiftImageClick() override;
    // The menu id of the bound model.
    const std::string& pageMenuId() const { return pageMenuId_; }
    void describe(nlohmann::json& out) const override;

protected:
    // The menu id, the daily gift's look (applied on the loop's next turn), the
    // title as plain text in the base frame and `rule_1` in the bottom tip.
    void bindCommon(const std::string& menuId, std::int64_t dayGiftGet, const std::string& bottomTip,
                    const std::string& title);
    // A claim of the bound menu to `path`; on "200" "领取成功" and a refresh of the menu.
    void claim(const std::string& goodId, const std::string& remark, const std::string& path);
    // The portrait gifts window holding this page: where the welfare pages' tooltips go. In the
    // discount window they show none.
    platform::ui::View* tipHost() const { return portraitGiftsWindowOf(*this); }

private:
    std::string pageMenuId_;
};

// Menus 2, 8 and 10 show their portrait pages in the portrait content table.
void addPortraitTimedAndWelfarePages(PortraitPageTable& pages);

}  // namespace gx
