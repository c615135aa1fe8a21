// What the limited-time, cumulative-charge, online and holiday pages share on top of the base page:
// the daily gift's look queued at each binding, the top tip and the title sized to its text, the
// daily gift claim and a claim through the page's own view model that ends in a refresh.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/gift_page_parts.h"

#include <string>
#include <string_view>

namespace gx {

class GiftPageBase : public GXRightViewCell {
public:
    GiftPageBase(const GXPageServices& services, std::string_view className);

    // Claims the daily free gift of the menu bound last.
    void dayGiftImageClick() override;
    // The menu id of the bound model.
    const std::string& pageMenuId() const { return pageMenuId_; }

protected:
    // The parts every page binds the same way: the model's menu id, the daily gift's look (applied
    // on the loop's next turn), the top tip, and the title at (30, 62) sized to its text.
    void bindCommon(const std::string& menuId, std::int64_t dayGiftGet, const std::string& topTip,
                    const std::string& title);
    // A signed claim to `path`; on "200" the HUD shows "领取成功" and the page asks for a refresh.
    // Taps are not locked: every call is a request.
    void claim(const std::string& goodId, const std::string& remark, const std::string& path);
    ShowMessage showMessage() const { return services().client.shower(); }
    // The nearest ancestor of this page of the kind, or null.
    platform::ui::View* ancestorOfKind(std::string_view kind) const;

private:
    std::string pageMenuId_;
};

// The menu's model of the type when data holds one under the id.
template <class Model>
const Model* menuModel(const MenuTable& data, const std::string& menuId) {
    const auto found = data.find(menuId);
    return found == data.end() ? nullptr : std::get_if<Model>(&found->second);
}

}  // namespace gx
