// A landscape gifts or discount window on a clear pass-through host over the fake game server, with
// a probe page for the menus 2 to 7 that records its bindings, starts a countdown under its menu's
// prefix and sends events as a page does; orders and closes are recorded.
#pragma once

#include "sdk/gx/windows/gifts_window.h"
#include "sdk/gx/windows/window_maker.h"
#include "tests/sdk/gx/windows/window_fixture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gx::testing {

// What the probe pages saw: (menu id, sub-view index) per binding.
using Bindings = std::vector<std::pair<std::string, int>>;

// A page of class Base, reused as `reuseIdentifier`, that records its bindings, starts a countdown
// under its menu's prefix and sends events as a page does.
template <class Base>
class ProbeOf : public Base {
public:
    ProbeOf(const GXPageServices& services, std::shared_ptr<Bindings> log, std::string reuseIdentifier)
        : Base(services, std::move(reuseIdentifier)), log_(std::move(log)) {}
    void binDataWithEvent(const std::string& menuId, const MenuTable&, int subViewIndex) override {
        log_->emplace_back(menuId, subViewIndex);
        this->services().countdown.time(1000, [](double) {}, [](const std::string&) {}, menuId + "-probe");
    }
    using Base::sendEvent;

private:
    std::shared_ptr<Bindings> log_;
};

// The landscape windows' probe page.
class ProbePage : public ProbeOf<GXRightViewCell> {
public:
    ProbePage(const GXPageServices& services, std::shared_ptr<Bindings> log)
        : ProbeOf(services, std::move(log), "ProbePage") {}
};

inline std::vector<GXJHMenuItem> menus(std::initializer_list<const char*> ids) {
    std::vector<GXJHMenuItem> items;
    for (const char* id : ids) items.push_back({id, std::string("菜单") + id, {}, false});
    return items;
}

// A privilege menu's reply with `count` tiers "t0", "t1", ... (even ones open).
inline nlohmann::json privilegeReply(const char* menuId, int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", "t" + std::to_string(i)}, {"title", "档" + std::to_string(i)},
                        {"total_money", std::to_string(6 * (i + 1))}, {"is_open", i % 2 == 0 ? 1 : 0}});
    return {{"code", "200"}, {"msg", "ok"},
            {"data", {{"id", menuId}, {"menu_id", menuId}, {"title", "特权"}, {"menu_info", {{"total_money", "10"}, {"list", list}}}}}};
}

struct GiftsWindowFixture : WindowFixture {
    std::shared_ptr<platform::ui::View> host;
    std::shared_ptr<Bindings> bindings = std::make_shared<Bindings>();
    std::vector<std::string> orders;
    std::vector<int> closes;
    int plainCloses = 0;
    std::size_t mark = 0;

    GiftsWindowFixture() { makeHost(); }
    void makeHost() {
        if (host) host->removeFromSuperview();
        host = platform::ui::makeView<platform::ui::View>(window->bounds());
        host->setTouchesPassThrough(true);
        window->addSubview(host);
    }
    void use(const platform::ui::Screen& screen) {
        WindowFixture::use(screen);
        makeHost();
    }
    SuperRoleModel role() const {
        SuperRoleModel role = sampleRole();
        role.game_id = "g-100";
        role.service_name = "一区";
        return role;
    }
    // The real page classes instead of the probe pages, with this property list.
    std::optional<std::filesystem::path> realPages;

    GiftWindowServices services() {
        GiftPageTable pages = realPages ? landscapeGiftPages(*realPages) : GiftPageTable();
        if (!realPages)
            for (int menu : {2, 3, 4, 5, 6, 7})
            pages.add(menu, "ProbePage", [log = bindings](const GXPageServices& services) {
                return std::make_shared<ProbePage>(services, log);
            });
        return {{kit(), client, countdown}, notifications, [this](const std::string& order) { orders.push_back(order); },
                std::move(pages)};
    }
    // A window with the menus, shown at the position; gifts windows take the valued close handler.
    std::shared_ptr<GXJHPropsGiftsView> open(MallMenuType type, std::vector<GXJHMenuItem> list, std::size_t position = 0) {
        auto window = std::make_shared<GXJHPropsGiftsView>(type, services());
        window->setUserInfo(role());
        window->setMenuList(list);
        if (type == MallMenuType::Gifts) window->setPropsCloseBlock([this](int value) { closes.push_back(value); });
        else window->setCloseBlock([this] { ++plainCloses; });
        window->showWithIndex(*host, position);
        return window;
    }
    ProbePage* page(GXJHPropsGiftsView& window) {
        window.rightDataVC().tableView()->layoutIfNeeded();
        return dynamic_cast<ProbePage*>(window.rightDataVC().currentPage());
    }
    // The menu ids of the page loads since `mark`.
    std::vector<std::string> menuLoads() {
        std::vector<std::string> ids;
        const auto all = fake.requests();
        for (std::size_t i = mark; i < all.size(); ++i)
            if (all[i]["path"] == "/newmenu/index") ids.push_back(all[i]["query"].value("menu_id", ""));
        return ids;
    }
    std::set<std::string> keys() const {
        const auto running = countdown.keys();
        return {running.begin(), running.end()};
    }
};

}  // namespace gx::testing
