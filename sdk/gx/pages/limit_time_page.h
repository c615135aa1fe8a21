// The landscape page of menu 2: the limited-time packs in an inner table, the refresh countdown and
// the daily free gift. Packs are built anew at each binding, so a reload drops the choices.
#pragma once

#include "sdk/gx/pages/gift_page_base.h"
#include "sdk/gx/pages/limit_time_child_cell.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

// The pack table of the limited-time pages in both layouts, and what binding it does: the packs
// anew from the model, the table or the ended notice, and the refresh countdown under
// "<menu>-timeLimit".
class LimitTimePacks {
public:
    // What the table needs of its page; each hook holds the page weakly.
    struct Hooks {
        // The rows' buys and the countdown's refresh.
        std::function<void(int type, const nlohmann::json& data)> send;
        // The rows' tooltip host, or null for none.
        std::function<platform::ui::View*()> tipHost;
        // The countdown's text of each tick.
        std::function<void(const std::string& text)> countText;
    };

    LimitTimePacks(const GXPageServices& services, const platform::ui::Rect& frame, double rowHeight);
    ~LimitTimePacks();
    LimitTimePacks(const LimitTimePacks&) = delete;
    LimitTimePacks& operator=(const LimitTimePacks&) = delete;

    // Set before the first bind.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void bind(const GXTimeLimitGiftModel& model, platform::ui::Label& nosetLabel);

    const std::shared_ptr<platform::ui::TableView>& table() const { return tableView_; }
    const std::vector<std::shared_ptr<TimeLimitPack>>& packs() const { return packs_; }

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(int row);

    GXPageServices services_;
    Hooks hooks_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::vector<std::shared_ptr<TimeLimitPack>> packs_;
};

class GXLimiltTimeGiftCell : public GiftPageBase {
public:
    static constexpr std::string_view kKind = "GXLimiltTimeGiftCell";
    explicit GXLimiltTimeGiftCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "2" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::TableView& tableView() const { return *packs_.table(); }
    const std::vector<std::shared_ptr<TimeLimitPack>>& packs() const { return packs_.packs(); }

private:
    std::shared_ptr<platform::ui::Label> countLabel_;
    LimitTimePacks packs_;
};

}  // namespace gx
