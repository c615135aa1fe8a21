// The base of every landscape store page: the gift page's parts moved to the store's places (rule
// line top left, ended notice, daily gift button), the page's content background, and the claim
// view model of the turntables.
#pragma once

#include "sdk/gx/core/event_handle_view_model.h"
#include "sdk/gx/pages/base_page_cell.h"

#include "platform/ui/image_view.h"

#include <memory>

namespace gx {

class GXPropsRightBaseCell : public GXRightViewCell {
public:
    static constexpr std::string_view kKind = "GXPropsRightBaseCell";

    GXPropsRightBaseCell(const GXPageServices& services, std::string reuseIdentifier = std::string(kKind));
    std::string_view kind() const override { return kKind; }

    platform::ui::ImageView& cellContentImage() const { return *cellContentImage_; }
    // Made on first use and kept for the cell's life.
    GXEventHandleViewModel& handleModel();

protected:
    // The store's looks: received at (440, 305, 68, 55) in front, available at (456, 305, 52, 55).
    void setDayGiftTaken(bool taken) override;
    // The daily gift's look for `day_gift_get`, on the loop's next turn.
    void queueDayGiftLook(bool taken);

private:
    std::shared_ptr<platform::ui::ImageView> cellContentImage_;
    std::unique_ptr<GXEventHandleViewModel> handleModel_;
};

}  // namespace gx
