// The pages' fixture with what tests of the child cells add: screens of both orientations, item
// records and a host view standing in for the page that holds a cell.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/gift_page_parts.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

// A screen with the design scales on it written out.
struct CellCase {
    std::string name;
    Screen screen;
    double land;  // GXLandScale(1)
    double por;   // GXPorScale(1)
    bool landscape() const {
        return screen.orientation == Orientation::LandscapeLeft || screen.orientation == Orientation::LandscapeRight;
    }
    double S(double x) const { return x * (landscape() ? land : por); }
    double L(double x) const { return x * land; }
    double P(double x) const { return x * por; }
};

inline std::vector<CellCase> cellCases() {
    return {
        {"667x375", {{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}}, 1, 375.0 / 667},
        {"375x667", {{0, 0, 375, 667}, 2, Orientation::Portrait, {}}, 375.0 / 667, 1},
        {"812x375", {{0, 0, 812, 375}, 3, Orientation::LandscapeLeft, {}}, 1, 375.0 / 667},
        {"1024x768", {{0, 0, 1024, 768}, 2, Orientation::LandscapeRight, {}}, 1024.0 / 667, 768.0 / 667},
    };
}

inline Items prop(std::string name, std::string mid, std::int64_t amount = 1) {
    Items item;
    item.name = std::move(name);
    item.mid = std::move(mid);
    item.amount = amount;
    item.desc = "说明" + item.mid;
    return item;
}

inline TCItems tile(std::string name, std::string mid) {
    TCItems item;
    static_cast<Items&>(item) = prop(std::move(name), std::move(mid));
    return item;
}

struct ChildCellsFixture : PagesFixture {
    // What a page would be: a view the size of the content table's row, holding the cell.
    std::shared_ptr<platform::ui::View> host = platform::ui::makeView<platform::ui::View>({0, 0, 545, 367});

    ChildCellsFixture() { window->addSubview(host); }
    const GXViewKit& kit() const { return services.kit; }
    ShowMessage showMessage() { return client.shower(); }
    // A tap at the middle of the view, on the screen; true when some view took it.
    bool tapOn(const platform::ui::View& view) {
        const Rect r = view.convertRect(view.bounds(), nullptr);
        return app.windows().tap({r.minX() + r.size.width / 2, r.minY() + r.size.height / 2});
    }
};

}  // namespace gx::testing
