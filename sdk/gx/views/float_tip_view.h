// The prop tooltip: a bubble with an item's name and count and its description, sized to its
// text. The view that shows it places it, keeps one per container and removes it after 3 s.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>

namespace gx {

class GXFloatTipView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXFloatTipView";
    // The bug turntable's slots: the name without a count.
    static constexpr std::int64_t kNameOnlyType = 15;
    static constexpr double kShowSeconds = 3;

    explicit GXFloatTipView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    std::int64_t type() const { return type_; }
    // Before setModel, which reads it.
    void setType(std::int64_t type) { type_ = type; }
    const std::shared_ptr<const Items>& model() const { return model_; }
    // Sets both texts, lays them out and sizes the tip at the origin to its content.
    void setModel(std::shared_ptr<const Items> model);

    platform::ui::ImageView& floatBg() const { return *floatBg_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::Label& descLabel() const { return *descLabel_; }

    void describe(nlohmann::json& out) const override;

private:
    GXViewKit kit_;
    std::int64_t type_ = 0;
    std::shared_ptr<const Items> model_;
    std::shared_ptr<platform::ui::ImageView> floatBg_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> descLabel_;
};

// What a showing view does on a tap: removes every tip already in `container`, adds a new one for
// the record beside `anchor` (right of it, or left when it would leave the container, kept inside
// the container's bounds) and removes that tip 3 s later on the loop. The removal is not cancelled
// when the tip went earlier. Answers the tip.
std::shared_ptr<GXFloatTipView> showFloatTip(const GXViewKit& kit, platform::ui::View& container,
                                             const platform::ui::View& anchor, std::shared_ptr<const Items> model,
                                             std::int64_t type = 0);

}  // namespace gx
