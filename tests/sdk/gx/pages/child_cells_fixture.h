// The shared views' fixture with what the gift pages' child cells add: the messages they show,
// item records and a host view standing in for the page that holds a cell.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/gift_page_parts.h"

#include "tests/sdk/gx/views/views_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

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

struct ChildCellsFixture : ViewsFixture {
    std::vector<std::string> messages;
    // What a page would be: a view the size of the content table's row, holding the cell.
    std::shared_ptr<platform::ui::View> host = platform::ui::makeView<platform::ui::View>({0, 0, 545, 367});

    ChildCellsFixture() { window->addSubview(host); }
    ShowMessage showMessage() {
        return [this](std::string message) { messages.push_back(std::move(message)); };
    }
    // The tips now in the host.
    std::vector<platform::ui::View*> tipsIn(const platform::ui::View& view) const {
        std::vector<platform::ui::View*> tips;
        for (const auto& child : view.subviews())
            if (child->kind() == "GXFloatTipView") tips.push_back(child.get());
        return tips;
    }
};

}  // namespace gx::testing
