// Portrait store pages against the loopback fake of the game server, on the manual clock: the
// landscape pages' fixture on a portrait screen, with a page shown where the portrait store
// window's content row lies and bound the way its content table binds it.
#pragma once

#include "sdk/gx/store/portrait_store_base_cell.h"
#include "tests/sdk/gx/pages/pages_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

// Portrait screens with their GXPorScale(1).
struct PorCase {
    std::string name;
    Screen screen;
    double f;
    double P(double x) const { return x * f; }
};

inline std::vector<PorCase> porCases() {
    return {
        {"375x667", {{0, 0, 375, 667}, 2, Orientation::Portrait, {}}, 1},
        {"375x812", {{0, 0, 375, 812}, 3, Orientation::Portrait, {}}, 1},
        {"768x1024", {{0, 0, 768, 1024}, 2, Orientation::Portrait, {}}, 1024.0 / 667},
    };
}

struct PortraitStoreFixture : PagesFixture {
    MenuTable menus;

    PortraitStoreFixture() { use(porCases().front().screen); }

    // The page class the table gives for the menu id, made, placed in the content row (the
    // window's panel at 42 and the table at 118 in it, 440 high) and listened to.
    template <class Page = GXPorContentMallCell>
    std::shared_ptr<Page> show(const PortraitStorePageTable& pages, std::string_view menuId) {
        const std::string_view name = pages.cellClassWithEvent(menuId);
        std::shared_ptr<GXPorContentMallCell> cell;
        for (const auto& pageClass : pages.classes())
            if (pageClass.name == name) cell = pageClass.factory(services);
        EXPECT_NE(cell, nullptr) << name;
        if (!cell) return nullptr;
        const auto& kit = services.kit;
        cell->setFrame({0, kit.P(160), kit.P(375), kit.P(440)});
        cell->contentView().setFrame({0, 0, kit.P(375), kit.P(440)});
        cell->userInfo = sampleRole();
        cell->eventHandlerBlock = [this, id = std::string(menuId)](int type, const nlohmann::json& data) {
            heard.push_back({type, data, id});
        };
        window->addSubview(cell);
        return std::dynamic_pointer_cast<Page>(cell);
    }
    // Stores the menu's reply and binds the page with it, as the content table does at a reload.
    void bind(GXPorContentMallCell& page, const std::string& menuId, const nlohmann::json& data) {
        store(menus, menuId, data);
        page.binDataWithEvent(menuId, menus, 0);
        loop.runUntilIdle();
    }
};

}  // namespace gx::testing
