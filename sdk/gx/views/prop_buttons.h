// The square prop tiles of every props-mall page: a framed icon with the count in a badge and the
// name below. GXJHPropsButton is the general tile; GXJHFixButton the limit-time gift's slot, whose
// record state picks its look. Tiles only show data: the owner adds the tap target and reads
// `model` back. Lengths are design units of the orientation read at each build and binding.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>

namespace gx {

// What both tiles hold: the frame, icon, badge, mask and name.
class GXPropTile : public platform::ui::Button {
public:
    platform::ui::ImageView& iconBg() const { return *iconBg_; }
    platform::ui::ImageView& icon() const { return *icon_; }
    platform::ui::ImageView& maskingIcon() const { return *maskingIcon_; }
    platform::ui::Label& name() const { return *name_; }
    platform::ui::Label& num() const { return *num_; }

protected:
    explicit GXPropTile(const GXViewKit& kit);
    // Shows the badge, loads the picture and sets the name's text.
    void showItem(const Items& item);
    // The name's measured height in `width`, plus `margin` points.
    double nameHeight(double width, double margin) const;
    // Sets the badge's text to the count; its measured width in `width`.
    double setAmount(const Items& item, double width);
    void describeItem(nlohmann::json& out, const Items* item) const;

    GXViewKit kit_;

private:
    std::shared_ptr<platform::ui::ImageView> iconBg_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::ImageView> maskingIcon_;
    std::shared_ptr<platform::ui::Label> name_;
    std::shared_ptr<platform::ui::Label> num_;
};

class GXJHPropsButton : public GXPropTile {
public:
    static constexpr std::string_view kKind = "GXJHPropsButton";

    // Builds and lays out the subviews for the orientation now; the mask stays hidden.
    explicit GXJHPropsButton(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    const std::shared_ptr<const Items>& model() const { return model_; }
    // Binds and lays out for the orientation now.
    void setModel(std::shared_ptr<const Items> model);
    // The portrait cells' binding, at portrait scale whatever the orientation.
    void bindModel(std::shared_ptr<const Items> model);

    void describe(nlohmann::json& out) const override;

private:
    std::shared_ptr<const Items> model_;
};

class GXJHFixButton : public GXPropTile {
public:
    static constexpr std::string_view kKind = "GXJHFixButton";

    explicit GXJHFixButton(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // The very record bound, so that an owner can find it in its own lists.
    const std::shared_ptr<Fixed_Gift>& model() const { return model_; }
    // Binds, lays out for the orientation now, and shows the record's state: 1 and 2 the framed
    // item, 4 the same masked, anything else the empty slot's add sign without a badge.
    void setModel(std::shared_ptr<Fixed_Gift> model);
    // Lays a tile bound with setModel out again in the chooser's larger portrait geometry; the
    // record is neither stored nor its picture or name shown again.
    void bindModel(const Fixed_Gift& model);

    void describe(nlohmann::json& out) const override;

private:
    std::shared_ptr<Fixed_Gift> model_;
};

// Tiles for the pop-ups that take a maker: a general tile bound to a copy of the item.
std::function<std::shared_ptr<platform::ui::View>(const Items& item)> propsButtonMaker(const GXViewKit& kit);

}  // namespace gx
