// The base of every landscape gift page: the parts each page has (top tip, title with its lines,
// rule text, the activity-ended notice, the daily free gift button), its own request view model,
// and the binding and event contract the content table drives.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/pages/page_events.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <optional>
#include <string>

namespace gx {

// The text of a standard small button: "YouSheBiaoTiHei" in white with a stroke of -2 in #795E18.
platform::ui::AttributedString outlinedTitle(std::string_view text, double fontSize);
// The same font in one colour, no stroke.
platform::ui::AttributedString plainTitle(std::string_view text, double fontSize, const platform::ui::Color& color);
// A notice line: the round icon lowered against the baseline by 20 design units, then the text;
// iconNotice in landscape units, porIconNotice in portrait units.
platform::ui::AttributedString iconNotice(const GXViewKit& kit, std::string_view text);
platform::ui::AttributedString porIconNotice(const GXViewKit& kit, std::string_view text);
// A server's count of seconds within 0 ... one year; a negative count is finished.
std::int64_t clampServerSeconds(std::int64_t seconds);

class GXRightViewCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXRightViewCell";
    static constexpr const char* kEndedNotice = "此活动为限时活动，活动时间已结束。";

    // Builds the base parts for the landscape design scale now. Page classes build theirs after.
    GXRightViewCell(const GXPageServices& services, std::string reuseIdentifier = std::string(kKind));
    std::string_view kind() const override { return kKind; }

    // Every reload: the page takes its model from data[menu id] and sets every part it shows, since
    // the same cell is bound again for another menu of its class. The base shows nothing.
    virtual void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex);
    // The content table's binding: records the menu id, then binDataWithEvent.
    void bindPage(const std::string& menuId, const MenuTable& data, int subViewIndex);
    // The menu id of the last binding ("" before the first).
    const std::string& boundMenu() const { return boundMenu_; }
    // The daily gift button's action; the base claims nothing.
    virtual void dayGiftImageClick() {}

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    const SuperRoleModel& userInfo() const { return userInfo_; }
    void setEventHandlerBlock(GXEventHandler handler) { eventHandler_ = std::move(handler); }
    bool hasEventHandler() const { return static_cast<bool>(eventHandler_); }

    platform::ui::Button& dayGiftImage() const { return *dayGiftImage_; }
    platform::ui::Label& topTipLabel() const { return *topTipLabel_; }
    platform::ui::ImageView& titleLeftLine() const { return *titleLeftLine_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::ImageView& titleBottomLine() const { return *titleBottomLine_; }
    platform::ui::Label& ruleLabel() const { return *ruleLabel_; }
    platform::ui::Label& nosetLabel() const { return *nosetLabel_; }
    // Made on first use and kept for the cell's life; replies after the cell are dropped.
    GXJHPropsGiftsViewModel& viewModel();

    void describe(nlohmann::json& out) const override;

protected:
    // Sends the event to the handler of the last binding; nothing without one.
    void sendEvent(int type, const nlohmann::json& data) const;
    // The daily gift button's look for the model's `day_gift_get`: not taken shows the gift and
    // takes taps; taken shows the taken art and takes none.
    virtual void setDayGiftTaken(bool taken);
    // The daily free gift of the menu: on success the taken look (in front), the reward pop-up with
    // the won items, then a refresh with the menu id. Failures show nothing more.
    void claimDayGift(const std::string& menuId);

    // The title text on one line at design (30, 62), sized to the text but at most `room` points
    // wide (the page's width by default), a longer title ending in an ellipsis; its size.
    platform::ui::Size placeTitle(const std::string& text, std::optional<double> room = std::nullopt);
    // The text's one-line size in the label's style.
    platform::ui::Size measureLine(const platform::ui::Label& label, std::string_view text) const;

    double L(double x) const { return services_.kit.L(x); }
    const GXPageServices& services() const { return services_; }

private:
    void drawIt();

    GXPageServices services_;
    SuperRoleModel userInfo_;
    std::string boundMenu_;
    GXEventHandler eventHandler_;
    std::unique_ptr<GXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<platform::ui::Button> dayGiftImage_;
    std::shared_ptr<platform::ui::Label> topTipLabel_;
    std::shared_ptr<platform::ui::ImageView> titleLeftLine_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::ImageView> titleBottomLine_;
    std::shared_ptr<platform::ui::Label> ruleLabel_;
    std::shared_ptr<platform::ui::Label> nosetLabel_;
};

}  // namespace gx
