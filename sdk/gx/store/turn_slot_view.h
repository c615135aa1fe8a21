// One slot of a turntable's ring: a prize icon in its frame, the prize text, the highlight frame
// with its arrow, and a tap area that opens the prize's tooltip.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace gx {

class GXPieceTurnView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXPieceTurnView";
    static constexpr const char* kChooseArt = "GXFUNSDK.bundle/mall/frame_turnable_choose";
    static constexpr const char* kDefaultArrowArt = "GXFUNSDK.bundle/mall/arrow_lottery_bug";

    // Lays out its parts for the orientation now; the wheel gives it its slot size at 0, 0.
    explicit GXPieceTurnView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    const std::shared_ptr<const Items>& item() const { return item_; }
    // Loads the icon and sets the name text to the record's name.
    void setItem(std::shared_ptr<const Items> item);
    // The prize text on the slot, its type shrunk as far as needed to stand whole.
    void setNameText(std::string text);
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }

    // The highlight: selected frame with the choose art and the arrow, or neither.
    void setLit(bool lit);
    bool lit() const { return selectBtn_->selected(); }

    // The tap area's action: one tooltip per container, placed by the orientation's rules.
    void tapTurnView();

    platform::ui::ImageView& maskingBg() const { return *maskingBg_; }
    platform::ui::ImageView& iconBg() const { return *iconBg_; }
    platform::ui::ImageView& icon() const { return *icon_; }
    platform::ui::Label& name() const { return *name_; }
    platform::ui::Button& selectBtn() const { return *selectBtn_; }
    platform::ui::ImageView& arrow() const { return *arrow_; }
    platform::ui::Button& tipsBtn() const { return *tipsBtn_; }

    void describe(nlohmann::json& out) const override;
    // The slots are turned round the ring over each other: only the prize button takes a touch.
    bool pointInside(platform::ui::Point p) const override;

private:
    GXViewKit kit_;
    std::shared_ptr<const Items> item_;
    std::int64_t type_ = 0;
    std::shared_ptr<platform::ui::ImageView> maskingBg_;
    std::shared_ptr<platform::ui::ImageView> iconBg_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::Label> name_;
    std::shared_ptr<platform::ui::Button> selectBtn_;
    std::shared_ptr<platform::ui::ImageView> arrow_;
    std::shared_ptr<platform::ui::Button> tipsBtn_;
};

// The n-th superview of a view, or null when the chain is shorter.
platform::ui::View* nthSuperview(platform::ui::View& view, int n);

}  // namespace gx
