// One row of the portrait sponsor VIP page: an entry in the row art (name frame, picture frame),
// 120 portrait design units high, bound by the same steps as the landscape tile.
#pragma once

#include "sdk/gx/store/sponsor_vip_page.h"

#include "platform/ui/table_view.h"

namespace gx {

class GXPorSponsorItemsCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXPorSponsorItemsCell";

    explicit GXPorSponsorItemsCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // A reused row drops the countdown text of its earlier entry (GXSponsorEntryParts::setModel).
    void bindWithModel(const RPList& entry) { parts_->setModel(entry); }
    void stateBtnClick() { parts_->stateBtnClick(); }
    GXSponsorEntryParts& parts() const { return *parts_; }

    void describe(nlohmann::json& out) const override;

private:
    std::unique_ptr<GXSponsorEntryParts> parts_;
};

}  // namespace gx
