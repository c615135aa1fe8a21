// The voucher views' shared pieces.
#include "sdk/gx/vouchers/voucher_kit.h"

#include "sdk/gx/pages/base_page_cell.h"

namespace gx {

using platform::ui::AttributedString;

// Makes the buttons, icon texts and tables that the voucher views share, and loads their icons.
// The functions keep no state: what they make comes back without a parent, for the caller to add
// and wire. Sizes are used as given, so callers scale them with the kit first.
std::shared_ptr<platform::ui::Button> smallButton(const GXViewKit& kit, const platform::ui::Rect& frame,
                                                  std::string_view title, double fontSize) {
    auto button = platform::ui::makeView<platform::ui::Button>(frame);
    button->setBackgroundImage(kit.images, "GXFUNSDK.bundle/gifts/time_btn_normal");
    button->setAttributedTitle(outlinedTitle(title, fontSize));
    return button;
}

AttributedString iconText(const GXViewKit& kit, std::string_view imageName, const platform::ui::Rect& bounds,
                          std::string_view text) {
    AttributedString out;
    out.append(AttributedString::attachment({std::string(imageName), kit.images.image(std::string(imageName)), bounds}));
    out.append(text);
    return out;
}

void loadVoucherIcon(const GXViewKit& kit, platform::ui::ImageView& icon, std::string_view url) {
    // Without a loader the url is ignored and the placeholder stays.
    if (kit.remoteImages) kit.remoteImages->setImageWithURL(icon, url, kVoucherIconPlaceholder);
    else icon.setImage(kit.images, kVoucherIconPlaceholder);
}

// A plain table as every voucher list has it: clear, no separators, indicator or bounce.
std::shared_ptr<platform::ui::TableView> voucherTable(const platform::ui::Rect& frame, double estimatedRow) {
    auto table = platform::ui::makeView<platform::ui::TableView>(frame);
    table->setBackgroundColor(platform::ui::Color::clear());
    table->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setBounces(false);
    // This is only an estimate; the owner sets the real height. The list pop-ups, for instance,
    // estimate 78 units but answer 66 in heightForRow.
    table->setEstimatedRowHeight(estimatedRow);
    return table;
}

}  // namespace gx
