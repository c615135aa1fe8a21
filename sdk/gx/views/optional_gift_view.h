// The optional-gift chooser of a limit-time gift: a panel listing the choices as slot tiles in
// three columns, over a cover, with its close button on the key window. A tapped tile closes the
// panel and hands its very record to the choose block. The owning cell keeps one chooser and
// owns every rule about how many choices there are.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace gx {

class GXJHOptionalGiftView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXJHOptionalGiftView";
    using Record = std::shared_ptr<Optional_Gift>;

    // Builds the panel and its grid for the orientation now.
    explicit GXJHOptionalGiftView(const GXViewKit& kit);
    ~GXJHOptionalGiftView() override;
    std::string_view kind() const override { return kKind; }

    const std::vector<Record>& giftArray() const { return giftArray_; }
    // Keeps the records (shared with the caller), sets each one's state to 2 and rebuilds the grid.
    void setGiftArray(std::vector<Record> gifts);
    // Called once per choice, after the panel closed.
    void setChooseBlock(std::function<void(const Record&)> block) { chooseBlock_ = std::move(block); }

    // A new cover, the panel centred and the close button over its top right corner, all in the
    // key window; nothing without one.
    void show();
    // Removes the cover, the close button and the panel at once, reporting no choice.
    void dissmiss();
    // The same removals, then the choose block with the tile's record.
    void ClickFixView(const GXJHFixButton& tile);

    platform::ui::Button* coverView() const { return coverView_.get(); }
    platform::ui::Button& closeBtn() const { return *closeBtn_; }
    platform::ui::ImageView& giftView() const { return *giftView_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }

    void describe(nlohmann::json& out) const override;

private:
    GXViewKit kit_;
    std::vector<Record> giftArray_;
    std::function<void(const Record&)> chooseBlock_;
    std::shared_ptr<platform::ui::Button> coverView_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::shared_ptr<platform::ui::ImageView> giftView_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
};

}  // namespace gx
