// One pack row of the limited-time gift pages, in both layouts: the pack's name, its buy button and
// its tiles (fixed items, then chosen or optional ones). A pack's choices live with the pack, never
// with the reused row: its pool of items still to choose and its slots by tag (100, 101, ...).
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/views/optional_gift_view.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gx {

// A pack has at most this many choice slots, whatever the server asks for.
inline constexpr std::int64_t kMaxChoiceSlots = 20;
inline constexpr int kFirstChoiceTag = 100;

// One pack as the page shows it: the server's record and the player's choices so far.
struct TimeLimitPack {
    TLList list;
    std::vector<std::shared_ptr<Fixed_Gift>> fixed;
    std::vector<std::shared_ptr<Optional_Gift>> optional;
    // The items the chooser still offers.
    std::vector<std::shared_ptr<Optional_Gift>> pool;
    // The chosen item of each filled slot, by tag.
    std::map<int, std::shared_ptr<Optional_Gift>> slots;

    explicit TimeLimitPack(TLList record);
    bool choosing() const { return list.is_all_fixed == 1; }
    // optional_num within 0 .. kMaxChoiceSlots.
    int choiceCount() const;
    // Fixed tiles, then the slots of a choice pack or else every optional item.
    int tileCount() const;
    // The picked item fills the slot: it leaves the pool and the item it replaces goes back.
    void choose(int tag, const std::shared_ptr<Optional_Gift>& picked);
    // Every slot filled (always so for a pack that is not a choice pack).
    bool complete() const;
    // good_id, then "|mid" of each filled slot in tag order.
    std::string remarks() const;
    // After a buy: empty slots and the whole pool again.
    void resetChoices();
};

// A tile's frame: `index` among the tiles, `fixedCount` fixed tiles first, in the layout's units.
platform::ui::Rect limitTimeTileFrame(const GXViewKit& kit, bool landscape, int index, int fixedCount);
// "倒计时：%d分钟%d秒" of the remaining seconds; whole hours are not shown.
std::string limitTimeCountdownText(double remaining);
// The refresh countdown's start: the leading number of refresh_time when above 1, kept within a
// year; none otherwise.
std::optional<double> limitTimeRefreshSeconds(std::string_view refreshTime);

// The data a buy sends: {good_id, remarks, money, title}.
nlohmann::json limitTimeBuyData(const TimeLimitPack& pack);

class GXTimeLimitChildCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXTimeLimitChildCell";
    // (event type, data): a buy is GXSubviewEventBuy (0) with limitTimeBuyData.
    using EventHandler = std::function<void(int type, const nlohmann::json& data)>;

    GXTimeLimitChildCell(const GXViewKit& kit, ShowMessage showMessage, std::string reuseIdentifier = {});
    std::string_view kind() const override { return kKind; }

    void binData(std::shared_ptr<TimeLimitPack> pack);
    void clickFixedBtn(const GXJHFixButton& tile);
    void buyBtnClick();

    void setEventHandlerBlock(EventHandler handler) { eventHandler_ = std::move(handler); }
    // Called after a choice, so the page binds its rows again.
    void setSelectBlock(std::function<void()> block) { selectBlock_ = std::move(block); }
    // The landscape tooltip's host (the page's content view); null shows none.
    void setTipHost(std::function<platform::ui::View*()> host) { tipHost_ = std::move(host); }

    const std::shared_ptr<TimeLimitPack>& listModel() const { return pack_; }
    platform::ui::ImageView& bgPorView() const { return *bgPorView_; }
    platform::ui::ImageView& titleBgImage() const { return *titleBgImage_; }
    platform::ui::Label& giftNameLabel() const { return *giftNameLabel_; }
    platform::ui::Button& buyBtn() const { return *buyBtn_; }
    platform::ui::View& fixView() const { return *fixView_; }
    // The chooser, made on the first choice.
    GXJHOptionalGiftView* propsView() const { return propsView_.get(); }

    void describe(nlohmann::json& out) const override;

private:
    void layoutForOrientation();
    void showTip(const GXJHFixButton& tile);

    GXViewKit kit_;
    ShowMessage showMessage_;
    std::shared_ptr<TimeLimitPack> pack_;
    EventHandler eventHandler_;
    std::function<void()> selectBlock_;
    std::function<platform::ui::View*()> tipHost_;
    std::shared_ptr<platform::ui::ImageView> bgPorView_;
    std::shared_ptr<platform::ui::ImageView> titleBgImage_;
    std::shared_ptr<platform::ui::Label> giftNameLabel_;
    std::shared_ptr<platform::ui::Button> buyBtn_;
    std::shared_ptr<platform::ui::View> fixView_;
    std::shared_ptr<GXJHOptionalGiftView> propsView_;
};

}  // namespace gx
