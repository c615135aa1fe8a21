// Page classes by menu class (the leading integer of a menu id), shared by the landscape and the
// portrait content tables: every id without a row gets the table's base page.
#pragma once

#include "sdk/gx/pages/page_events.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gx {

// The integer value of a menu id as text parses: leading digits; "", "abc" and "-" are 0.
std::int64_t menuClassOf(std::string_view menuId);

template <class Cell>
class PageClassTable {
public:
    using Factory = std::function<std::shared_ptr<Cell>(const GXPageServices& services)>;
    struct PageClass {
        std::string name;  // also the reuse identifier
        Factory factory;
    };

    // Starts with the base page class only.
    PageClassTable(std::string_view baseName, Factory base) { classes_.push_back({std::string(baseName), std::move(base)}); }

    // The class for a menu class; the same class name may serve several menus (its first factory
    // stays). A later row for the same menu class replaces the earlier.
    void add(int menuClass, std::string_view className, Factory factory) {
        auto known = std::find_if(classes_.begin(), classes_.end(), [&](const PageClass& c) { return c.name == className; });
        if (known == classes_.end()) known = classes_.insert(classes_.end(), {std::string(className), std::move(factory)});
        const std::size_t index = static_cast<std::size_t>(known - classes_.begin());
        auto row = std::find_if(menus_.begin(), menus_.end(), [&](const auto& r) { return r.first == menuClass; });
        if (row != menus_.end()) row->second = index;
        else menus_.emplace_back(menuClass, index);
    }

    // The class name for the menu id; the base class for any menu class without a row.
    std::string_view cellClassWithEvent(std::string_view menuId) const {
        const std::int64_t menuClass = menuClassOf(menuId);
        for (const auto& [menu, index] : menus_)
            if (menu == menuClass) return classes_[index].name;
        return classes_.front().name;
    }
    // The classes in the order first added, the base first.
    const std::vector<PageClass>& classes() const { return classes_; }

private:
    std::vector<PageClass> classes_;
    std::vector<std::pair<int, std::size_t>> menus_;
};

}  // namespace gx
