// The daily-welfare track: the rule that gives each of the four day buttons its look from the
// gifts taken so far and today's claim, and the day button that shows it.
#pragma once

#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace gx {

enum class DayLook { Active, Waiting, Claimed, VoucherActive, VoucherWaiting };

struct DayButtonLook {
    DayLook look = DayLook::Waiting;
    std::string text;
    friend bool operator==(const DayButtonLook&, const DayButtonLook&) = default;
};

struct DayTrack {
    std::array<DayButtonLook, 4> buttons;
    // The button that sets the bar and the width it sets (design units of the 265 track).
    std::size_t barButton = 0;
    double bar = 0;
};

// The track for g daily gifts taken and today's claim d; none where the track keeps its state
// (g of 1 to 3 with d neither 0 nor 1). A new daily cycle (g of 7, 11, ... with d = 0) starts
// at button 0, as at g = 3.
std::optional<DayTrack> dayTrack(std::int64_t g, std::int64_t d);

class GXDayChildBtn : public platform::ui::Button {
public:
    static constexpr std::string_view kKind = "GXDayChildBtn";
    explicit GXDayChildBtn(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // The look the track gives button `index` (0 to 3); the bar's button calls getProgressBlocks.
    void getNumsStauts(std::int64_t getNums, std::int64_t dayGiftGet, std::size_t index);
    std::function<void(double width)> getProgressBlocks;

    std::optional<DayLook> look() const { return look_; }
    platform::ui::ImageView& giftBg() const { return *giftBg_; }
    platform::ui::Label& statusLabel() const { return *statusLabel_; }
    platform::ui::ImageView& statusBg() const { return *statusBg_; }
    void describe(nlohmann::json& out) const override;

private:
    void apply(const DayButtonLook& look, std::size_t index);

    GXViewKit kit_;
    std::optional<DayLook> look_;
    std::shared_ptr<platform::ui::ImageView> giftBg_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
    std::shared_ptr<platform::ui::ImageView> statusBg_;
};

}  // namespace gx
