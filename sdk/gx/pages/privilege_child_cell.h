// The prop tile of the privilege pages: a framed card with the prop's name, its picture and count,
// and its description below. Landscape layout by default; the portrait pages switch it.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

#include <memory>

namespace gx {

class GXPrivilegeChildCell : public platform::ui::CollectionViewCell {
public:
    static constexpr std::string_view kKind = "GXPrivilegeChildCell";

    // `kit` outlives the tile. Builds the landscape layout.
    explicit GXPrivilegeChildCell(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Shows the prop; its picture arrives later from its address.
    void binData(const Items& item);
    // 1: the portrait frames and fonts; any other value changes nothing.
    void binType(int type);

    platform::ui::ImageView& backImg() const { return *backImg_; }
    platform::ui::ImageView& iconBg() const { return *iconBg_; }
    platform::ui::ImageView& icon() const { return *icon_; }
    platform::ui::Label& name() const { return *name_; }
    platform::ui::Label& num() const { return *num_; }
    platform::ui::TextView& giftContent() const { return *giftContent_; }

private:
    void setupChilds();

    GXViewKit kit_;
    std::shared_ptr<platform::ui::ImageView> backImg_;
    std::shared_ptr<platform::ui::ImageView> iconBg_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::Label> name_;
    std::shared_ptr<platform::ui::Label> num_;
    std::shared_ptr<platform::ui::TextView> giftContent_;
};

}  // namespace gx
