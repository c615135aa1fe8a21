// The turntable's result pop-up: a grid of what the draw returned, a close button and a confirm
// button ("确定", or "再抽一次" on the bug wheel, whose taps settle into one draw 1 s after the last).
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/runloop/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace gx {

class GXJHTurnTableGiftCell : public platform::ui::CollectionViewCell {
public:
    static constexpr std::string_view kKind = "GXJHTurnTableGiftCell";
    explicit GXJHTurnTableGiftCell(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }
    void binModel(const Items& item);
    GXJHPropsButton& cellBtn() const { return *cellBtn_; }

private:
    std::shared_ptr<GXJHPropsButton> cellBtn_;
};

class GXTurnTableGiftView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXTurnTableGiftView";
    static constexpr std::int64_t kBugType = 15;
    static constexpr double kMoreDebounceSeconds = 1.0;

    // Lays out its parts for the orientation now.
    explicit GXTurnTableGiftView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    void binData(std::span<const Items> items, std::int64_t type);
    std::int64_t type() const { return type_; }
    const std::vector<Items>& dataArrM() const { return dataArrM_; }
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    void setMoreBlock(std::function<void()> block) { moreBlock_ = std::move(block); }

    // A cover over the key window, then the pop-up centred above it; nothing without a key window.
    void show();
    // The close button: on the loop's next turn, the close block, then the pop-up goes.
    void dissmiss();
    // The confirm button: the bug wheel's waits for 1 s of quiet, the others act at once.
    void sureBtnClick();
    // On the loop's next turn: the more block, then the pop-up goes.
    void delayMethod();

    platform::ui::Button* coverView() const { return coverView_.get(); }
    platform::ui::ImageView& backBg() const { return *backBg_; }
    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::CollectionView& collectionView() const { return *collectionView_; }
    platform::ui::Button& sureBtn() const { return *sureBtn_; }

    void describe(nlohmann::json& out) const override;

private:
    void removeAll();

    GXViewKit kit_;
    std::int64_t type_ = 0;
    std::vector<Items> dataArrM_;
    std::function<void()> closeBlock_;
    std::function<void()> moreBlock_;
    platform::DelayedCall pendingMore_;
    std::shared_ptr<platform::ui::Button> coverView_;
    std::shared_ptr<platform::ui::ImageView> backBg_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::Button> sureBtn_;
};

}  // namespace gx
