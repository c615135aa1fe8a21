// The voucher rules: three fixed items and a confirm button, over a dim cover on the key window.
#pragma once

#include "sdk/gx/vouchers/voucher_pop_view.h"

#include "platform/ui/label.h"

#include <functional>

namespace gx {

class GXJHVoucherRuleView : public GXVoucherPopup {
public:
    static constexpr std::string_view kKind = "GXJHVoucherRuleView";
    // The three items joined by a line feed and one space.
    static const std::string& ruleText();

    explicit GXJHVoucherRuleView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }
    // Cover (black at 0.3 under the blur) and pop-up (360 x 286), centred, on the key window.
    void show();
    // Held for an opener; the pop-up never calls it.
    std::function<void()> closeBlock;

    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::ImageView& backBg() const { return *backBg_; }
    platform::ui::ImageView& titleBg() const { return *titleBg_; }
    platform::ui::Label& content() const { return *content_; }
    platform::ui::Button& sureBtn() const { return *sureBtn_; }

private:
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::ImageView> titleBg_;
    std::shared_ptr<platform::ui::Label> content_;
    std::shared_ptr<platform::ui::Button> sureBtn_;
};

}  // namespace gx
