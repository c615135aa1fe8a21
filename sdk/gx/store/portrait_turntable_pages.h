// The portrait turntable pages of the store, on the landscape pages' shared code: the portrait base
// cell, the portrait places, and the rule line in the bottom tip.
#pragma once

#include "sdk/gx/store/bug_turntable_page.h"
#include "sdk/gx/store/portrait_store_base_cell.h"
#include "sdk/gx/store/super_turntable_page.h"
#include "sdk/gx/store/welfare_turntable_page.h"

namespace gx {

class GXPorWelfareTurnTableCell : public GXWelfareTurnTable<GXPorContentMallCell> {
public:
    static constexpr std::string_view kKind = "GXPorWelfareTurnTableCell";

    explicit GXPorWelfareTurnTableCell(const GXPageServices& services)
        : GXWelfareTurnTable(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }
};

class GXPorSuperTurnTableCell : public GXSuperTurnTable<GXPorContentMallCell> {
public:
    static constexpr std::string_view kKind = "GXPorSuperTurnTableCell";

    explicit GXPorSuperTurnTableCell(const GXPageServices& services)
        : GXSuperTurnTable(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }

protected:
    // Right after a claim the received art takes a frame of its own, (313, 385, 62, 60).
    void showDayGiftClaimed() override;
};

class GXPorBugTurnTableCell : public GXBugTurnTable<GXPorContentMallCell> {
public:
    static constexpr std::string_view kKind = "GXPorBugTurnTableCell";

    explicit GXPorBugTurnTableCell(const GXPageServices& services) : GXBugTurnTable(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }
};

// The portrait store's pages by menu class.
void addPortraitStorePages(PortraitStorePageTable& pages);

}  // namespace gx
