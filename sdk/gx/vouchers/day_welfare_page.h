// The daily-welfare voucher page of menu 9 over either orientation's page base: the day gift shown
// taken, the page's title for the menu's model, the rule hidden and the voucher corner bound; a
// touch on the page ends editing. Each orientation gives the corner's layout and its title.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"
#include "sdk/gx/vouchers/day_welfare_corner.h"
#include "sdk/gx/vouchers/voucher_kit.h"

#include <functional>
#include <string>
#include <variant>

namespace gx {

inline const SuperRoleModel& pageRole(const GXRightViewCell& page) { return page.userInfo(); }
inline const SuperRoleModel& pageRole(const GXPorContentGiftCell& page) { return page.userInfo; }

template <class Base>
class DayWelfarePage : public Base {
public:
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int) override {
        corner_.showDayGiftTaken(this->dayGiftImage());
        if (menuId != "9") return;
        const auto found = data.find("9");
        if (found == data.end()) return;
        const auto* model = std::get_if<GXJHPropsModel>(&found->second);
        if (!model) return;
        this->ruleLabel().setHidden(true);
        showTitle(*model);
        corner_.bind(*model);
    }
    void touch(platform::ui::TouchPhase phase, platform::ui::Point p) override {
        Base::touch(phase, p);
        if (phase == platform::ui::TouchPhase::Began) corner_.endEditing();
    }

    DayWelfareCorner& corner() { return corner_; }

protected:
    // `keyboard` (or null) serves the search field and the exchange dialog's fields;
    // `qualificationShown` follows the corner's qualification labels.
    DayWelfarePage(const GXPageServices& services, std::string reuseIdentifier, platform::ui::Keyboard* keyboard,
                   DayWelfareLayout layout, std::function<void()> qualificationShown)
        : Base(services, std::move(reuseIdentifier)),
          corner_(pageKit(services, keyboard), std::move(layout),
                  {[this]() -> const SuperRoleModel& { return pageRole(*this); },
                   [this]() -> GXJHPropsGiftsViewModel& { return this->viewModel(); },
                   [this](int type, const nlohmann::json& data) { this->sendEvent(type, data); },
                   std::move(qualificationShown)}) {}

    // The page's title and tip for the menu's model, before the corner is bound.
    virtual void showTitle(const GXJHPropsModel& model) = 0;

    DayWelfareCorner corner_;
};

}  // namespace gx
