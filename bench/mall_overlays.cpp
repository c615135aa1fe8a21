/*
 * Serves canned mall menus from a fake game server on loopback, opens the real mall window on one
 * of them and lets a benchmark step its countdown or wheel frame by frame. The factory at the end
 * builds a scene, whose constructor starts the server thread, sets the replies and shows the
 * window, then waits until the page is bound. Waiting runs on real time because the replies cross
 * a socket, while animation moves only when a step advances the manual loop. Binding also records
 * the label or wheel that later steps watch, so stepping makes sense only after the wait has
 * succeeded.
 */
#include "mall_overlays.h"

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/network_manager.h"
#include "sdk/gx/pages/privilege_page.h"
#include "sdk/gx/store/bug_turntable_page.h"
#include "sdk/gx/store/welfare_turntable_page.h"
#include "sdk/gx/windows/gifts_window.h"
#include "sdk/gx/windows/store_window.h"
#include "sdk/gx/windows/window_maker.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/runloop/run_loop.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace overlay_bench {
namespace {

namespace ui = platform::ui;
using nlohmann::json;

// Seconds left on the sponsor tier: under a minute, so its text changes every second, and more
// than the countdown runs of one scale advance (about 50 s).
constexpr int kSponsorSeconds = 59;

// Wraps data in the envelope that all the menu replies here share; the code is the string "200",
// not a number.
json mallOk(json data) { return {{"code", "200"}, {"msg", "成功"}, {"data", std::move(data)}}; }

// `count` prizes of one unit each: a wheel binds exactly eight, and a bug prize spreads per unit.
json prizes(int count) {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "体力"};
    json list = json::array();
    // Names repeat after six while ids keep rising: in a list of eight, entry 6 has mid 506 and
    // the first name again.
    for (int i = 0; i < count; ++i)
        list.push_back({{"mid", 500 + i}, {"name", names[i % 6]}, {"amount", 1}, {"desc", std::string(names[i % 6]) + "，可在背包中使用。"}});
    return list;
}

json sponsorMenu() {
    json tiers = json::array();
    const char* titles[] = {"青铜赞助", "白银赞助", "黄金赞助", "钻石赞助"};
    // Tiers get ids 40 to 43, totals 30 to 120 and three to six prizes. The first alone has a
    // non-zero refresh_time, so one tier supplies the running countdown.
    for (int i = 0; i < 4; ++i)
        tiers.push_back({{"id", "4" + std::to_string(i)}, {"title", titles[i]}, {"total_money", std::to_string(30 * (i + 1))},
                         {"is_open", 0}, {"is_get", 0}, {"is_buy", 0}, {"refresh_time", i == 0 ? kSponsorSeconds : 0},
                         {"items", prizes(3 + i)}});
    return mallOk({{"menu_id", "4"}, {"title", "赞助特权"}, {"rule_1", "赞助档位开放期间可购买对应特权礼包。"},
                   {"rule_2", "每档限购一次。"}, {"day_gift_get", 0},
                   {"menu_info", {{"total_money", "68"}, {"list", tiers}}}});
}

json welfareMenu() {
    // Eight prizes fill the wheel, and rare_items is a single prize object, hence the [0] on a
    // list of one.
    return mallOk({{"menu_id", "12"}, {"rule_1", "每充值一次可获得一次抽奖机会。"}, {"day_gift_get", 0},
                   {"menu_info", {{"title", "福利转盘"}, {"rule_content", "单笔充值满6元即可获得一次抽奖次数。"},
                                  {"welfare_nums", 3}, {"items", prizes(8)}, {"rare_items", prizes(1)[0]}}}});
}

json bugMenu() {
    // Here list is one object holding the wheel's data, whereas the sponsor menu's list is an
    // array of tiers.
    return mallOk({{"menu_id", "15"}, {"rule_1", "虫子规则一"}, {"rule_2", "虫子规则二"}, {"day_gift_get", 0},
                   {"menu_info", {{"list", {{"title", "在线领取抽奖次数"}, {"bugs_nums", 3}, {"items", prizes(8)},
                                            {"rare_items", {{"name", "虫王"}, {"amount", 1}}},
                                            {"rules", json::array()}}}}}});
}

// What one overlay needs: position indexes menus, and the id found there has to agree with the
// menu_id in path and in reply, or the page never counts as bound.
struct Setup {
    gx::MallMenuType type;
    std::vector<gx::GXJHMenuItem> menus;
    std::size_t position;
    const char* path;
    json reply;
};

std::vector<gx::GXJHMenuItem> menuList(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::vector<gx::GXJHMenuItem> list;
    for (const auto& [id, name] : entries) list.push_back({id, name, {}, false});
    return list;
}

// Positions count from zero: in the store list 1 picks menu 12 and 4 picks menu 15, and in the
// gifts list 1 picks menu 4.
Setup setupOf(MallOverlay which) {
    const auto store = menuList({{"11", "资源柜"}, {"12", "福利转盘"}, {"13", "超级转盘"}, {"14", "赞助特权"}, {"15", "Bug转盘"}});
    switch (which) {
    case MallOverlay::SponsorGifts:
        return {gx::MallMenuType::Gifts, menuList({{"3", "特权礼包"}, {"4", "赞助特权"}, {"7", "限购礼包"}}), 1,
                "/newmenu/index?menu_id=4", sponsorMenu()};
    case MallOverlay::WelfareWheel:
        return {gx::MallMenuType::Store, store, 1, "/newmenu/index?menu_id=12", welfareMenu()};
    case MallOverlay::BugWheel:
        return {gx::MallMenuType::Store, store, 4, "/newmenu/index?menu_id=15", bugMenu()};
    }
    return {};
}

// The fake game server, the request stack over it and a window's services, on a manual clock.
class MallScene : public OverlayScene {
public:
    MallScene(MallOverlay which, ui::WindowStack& windows, platform::FontLibrary& fonts)
        : which_(which), fake_({fakemall::makeKey(), fakemall::makeKey()}), images_(LARCH_GX_SDK_DIR, windows.screen().scale),
          net_(fetcher_, [](std::string) {}, {"g-100", "com.example.larch"}) {
        fake_.install(server_);
        // One request per connection: stopping need not wait out idle keep-alive connections.
        server_.set_keep_alive_max_count(1);
        // Binding comes before the thread starts because the chosen port is needed for the base
        // address below; the thread then only listens.
        const int port = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        client_ = std::make_unique<gx::MallClient>(net_, gx::MallSettings{base, base, base, "", "", "g-100"}, [](std::string) {});
        countdown_ = std::make_unique<gx::Countdown>(loop_);
        notifications_ = std::make_unique<platform::NotificationCenter>(loop_);

        Setup setup = setupOf(which);
        // Both replies are in place before the window is made and shown, so its first requests
        // already find them.
        fake_.setReply("/boot/redlist", mallOk({{"list", json::array()}}));
        fake_.setReply(setup.path, setup.reply);
        window_ = ui::makeView<ui::Window>(windows.screen().bounds);
        window_->setBackgroundColor(ui::Color::clear());
        auto host = ui::makeView<ui::View>(window_->bounds());
        host->setTouchesPassThrough(true);
        window_->addSubview(host);
        windows.add(window_);
        const gx::MallWindowMaker maker = gx::mallWindowMaker(
            {{{images_, fonts, windows, loop_, nullptr}, *client_, *countdown_}, *notifications_, [](const std::string&) {},
             gx::landscapeGiftPages({})});
        mall_ = maker(setup.type, true);
        gx::SuperRoleModel role;
        role.game_id = "g-100", role.service_id = "s-1", role.superrole_id = "sr-1", role.role_id = "r-1";
        mall_->setUserInfo(role);
        mall_->setMenuList(setup.menus);
        mall_->showWithIndex(*host, setup.position);
        // Kept for bound(), which compares it with the id of the page on show.
        menu_ = setup.menus[setup.position].menu_id;
    }
    ~MallScene() override {
        // The window goes first, while the loop, client and countdown it was built on still exist.
        // Stopping the server makes listen_after_bind return, without which the join would wait
        // for ever; the join must happen because destroying a joinable thread ends the program.
        if (mall_) mall_->removeFromSuperview();
        mall_.reset();
        window_.reset();
        server_.stop();
        if (serving_.joinable()) serving_.join();
        loop_.shutdown();
    }

    // Waits, in real time, for the menu's page to be bound with what the runs change; then starts
    // the wheel.
    bool ready() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            loop_.runUntilIdle();
            // The order matters: bound() is asked once no request is active, and it sets wheel_ as
            // a side effect, which the next line reads. The spin is started here once and then
            // renews itself.
            if (session_.activeCount() == 0 && bound()) {
                if (wheel_) spin();
                return true;
            }
            // Gives the server and fetch threads time to work; this wait does not advance the
            // manual clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::fprintf(stderr, "overlay_bench: menu %s's page did not come from the fake game server\n", menu_.c_str());
        return false;
    }

    ui::ImageLibrary& images() override { return images_; }

    bool step(Run run, int) override {
        // A scene answers one kind of run: Spin when it has a wheel, Countdown otherwise. The
        // result tells whether this frame changed what is watched, so false also covers a frame in
        // which nothing moved.
        if (run != (wheel_ ? Run::Spin : Run::Countdown)) return false;
        const std::string before = watched();
        loop_.advance(kFrameSeconds);
        loop_.runUntilIdle();
        return watched() != before;
    }

    bool spinStep() override {
        if (!wheel_) return false;
        const std::string before = watched();
        // In small moves, so that exactly one step falls in.
        for (int i = 0; i < 1000; ++i) {
            loop_.advance(0.001);
            loop_.runUntilIdle();
            if (watched() != before) return true;
        }
        return false;
    }

private:
    gx::GXJHRightBaseController& content() {
        // setupOf opens either the store or the gifts window, so when the first cast fails the
        // unchecked cast to the gifts view holds.
        if (auto* store = dynamic_cast<gx::GXJHPropsMallView*>(mall_.get())) return store->rightDataVC();
        return static_cast<gx::GXJHPropsGiftsView&>(*mall_).rightDataVC();
    }

    // True once the wanted page shows live data. Besides testing, it stores pointers into that
    // page for step() and watched(), and may be called repeatedly until it succeeds.
    bool bound() {
        gx::GXJHRightBaseController& table = content();
        if (table.eventID() != menu_) return false;
        // Lays the table out now, so that currentPage() is asked about an up-to-date table.
        table.tableView()->layoutIfNeeded();
        gx::GXRightViewCell* page = table.currentPage();
        switch (which_) {
        case MallOverlay::SponsorGifts:
            // A page of another type, or a label still hidden, means not yet: the caller tries
            // again on its next turn.
            if (auto* sponsor = dynamic_cast<gx::GXJHPrivilegeCell*>(page); sponsor && !sponsor->countLabel().hidden()) {
                countLabel_ = &sponsor->countLabel();
                return !countLabel_->text().empty();
            }
            return false;
        case MallOverlay::WelfareWheel:
            if (auto* welfare = dynamic_cast<gx::GXWelfareTurnTableCell*>(page); welfare && ringBound(welfare->wheel())) {
                wheel_ = &welfare->wheel();
                // The stop time goes with the kind of wheel and is reused by each spin that
                // follows.
                stopTime_ = gx::kStopDrawOne;
                return true;
            }
            return false;
        case MallOverlay::BugWheel:
            if (auto* bug = dynamic_cast<gx::GXBugTurnTableCell*>(page); bug && ringBound(bug->wheel())) {
                wheel_ = &bug->wheel();
                stopTime_ = gx::kStopBug;
                return true;
            }
            return false;
        }
        return false;
    }

    // Every slot shows a prize.
    static bool ringBound(const gx::TurntableWheel& wheel) {
        // The slot count is tested as well, since all_of over an empty list would be true.
        const auto& slots = wheel.welfarecellArray();
        return slots.size() == gx::kWheelSlots &&
               std::all_of(slots.begin(), slots.end(), [](const auto& slot) { return slot->item() != nullptr; });
    }

    // A spin after another, as a player drawing again and again would see; the page's draw and
    // pop-up are left out, so every frame of the run is a spin's.
    void spin() {
        // The completion callback starts the next spin, so the chain has no end of its own; it
        // captures this, and the scene must therefore outlive any spin the loop still runs.
        wheel_->lotteryActionWithStopTime(stopTime_, [this] { spin(); }, nullptr);
    }

    // What the runs change: the countdown's text or the lit slots.
    std::string watched() const {
        // With a wheel the result is its lit slots, each followed by a comma: slots 2 and 3 give
        // "2,3,". Callers only compare two results for equality.
        if (!wheel_) return countLabel_ ? countLabel_->text() : std::string();
        std::string lit;
        for (const int slot : wheel_->litSlots()) lit += std::to_string(slot) + ",";
        return lit;
    }

    MallOverlay which_;
    // Declared ahead of the members built on it, so it is destroyed after them; likewise session_
    // precedes fetcher_, and fetcher_ precedes net_, which takes it in the constructor.
    platform::RunLoop loop_{platform::RunLoop::Clock::Manual};
    fakemall::FakeMallServer fake_;
    httplib::Server server_;
    std::thread serving_;
    ui::ImageLibrary images_;
    platform::UrlSession session_;
    platform::UrlFetcher fetcher_{session_, loop_};
    gx::NetworkManager net_;
    std::unique_ptr<gx::MallClient> client_;
    std::unique_ptr<gx::Countdown> countdown_;
    std::unique_ptr<platform::NotificationCenter> notifications_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<gx::MallWindow> mall_;
    std::string menu_;
    // Both pointers are borrowed from the page inside mall_ and stay null until bound() finds
    // their target. A null wheel_ also marks the scene as a countdown.
    const ui::Label* countLabel_ = nullptr;
    gx::TurntableWheel* wheel_ = nullptr;
    int stopTime_ = 0;
};

}  // namespace

std::unique_ptr<OverlayScene> makeMallOverlay(MallOverlay which, ui::WindowStack& windows, platform::FontLibrary& fonts) {
    auto scene = std::make_unique<MallScene>(which, windows, fonts);
    // On a timeout the scene is destroyed here, which closes the window and stops the server
    // before null is returned.
    if (!scene->ready()) return nullptr;
    return scene;
}

}  // namespace overlay_bench
