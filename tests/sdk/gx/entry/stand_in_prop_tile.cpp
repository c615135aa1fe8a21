// The stand-in prop tile.
#include "tests/sdk/gx/entry/stand_in_prop_tile.h"

#include "platform/ui/label.h"

namespace gx {
namespace {

class StandInPropTile : public platform::ui::View {
public:
    // Tests look views up by kind, so this tile answers to GXJHPropsButton and is counted under
    // that name.
    std::string_view kind() const override { return "GXJHPropsButton"; }
    void describe(nlohmann::json& out) const override {
        // The base writes its fields first. The flag then marks the dump, because the kind alone
        // does not tell this tile from another of the same kind.
        View::describe(out);
        out["standIn"] = true;
    }
};

}  // namespace

std::shared_ptr<platform::ui::View> standInPropTile(const Items& item) {
    auto tile = platform::ui::makeView<StandInPropTile>({0, 0, 56, 65});
    tile->setBackgroundColor(platform::ui::Color::hex(0x3a2c1c));
    tile->setCornerRadius(6);
    auto count = platform::ui::makeView<platform::ui::Label>({0, 4, 56, 36});
    // Zero has no special case: an amount of 3 reads "×3" and an amount of 0 reads "×0".
    count->setText("×" + std::to_string(item.amount));
    count->setTextColor(platform::ui::Color::white());
    count->setAlignment(platform::ui::TextAlignment::Center);
    tile->addSubview(count);
    auto name = platform::ui::makeView<platform::ui::Label>({0, 44, 56, 18});
    name->setText(item.name);
    name->setFont("DejaVu Sans", 10);
    name->setTextColor(platform::ui::Color::white());
    name->setAlignment(platform::ui::TextAlignment::Center);
    tile->addSubview(name);
    return tile;
}

}  // namespace gx
