// The list pages start their content at the navigation bar's lower edge: under a notch the bar is
// taller, beside a cutout (held landscape) it is not, whatever strip the home indicator keeps.
#include "sdk/hv/accountlists/bills.h"
#include "sdk/hv/accountlists/bookings.h"
#include "sdk/hv/accountlists/coupon_centre.h"
#include "sdk/hv/accountlists/messages.h"

#include "list_kit.h"

#include "platform/ui/navigation_controller.h"

#include <functional>
#include <ostream>

namespace {

namespace ui = platform::ui;
using hv::testing::ListKit;
using nlohmann::json;

struct PageCase {
    const char* name;
    const char* listPath;
    // Called anew for each screen, because a page belongs to the context of the kit it is made
    // from.
    std::function<std::shared_ptr<hv::AccountListPage>(ListKit&)> make;
    // The view the page lays first under the bar.
    const char* first;
    // GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }
};

// A null last entry means that the table itself is the first view under the bar.
const PageCase kPages[] = {
    {"coupon centre", "Sdkdetail/couponlists", [](ListKit& k) { return std::make_shared<hv::HVSuCouponVC>(k.context()); },
     "hv.coupons.top"},
    {"bills", "Sdkhome/getdjqlog",
     [](ListKit& k) { return std::make_shared<hv::HVSuBillVC>(k.context(), hv::HVSuBillVC::Ledger::Vouchers); },
     "hv.bills.sides"},
    {"bookings", "Sdkhome/bookinglist", [](ListKit& k) { return std::make_shared<hv::HVSuOrderVC>(k.context()); }, nullptr},
    {"messages", "Mynews/listnews", [](ListKit& k) { return std::make_shared<hv::HVUserMsgVC>(k.context()); }, nullptr},
};

class ListPageUnderTheBar : public testing::TestWithParam<PageCase> {};

TEST_P(ListPageUnderTheBar, StartsItsContentAtTheBarsLowerEdge) {
    const PageCase& c = GetParam();
    // In turn: a cutout held landscape, a portrait notch with a top inset of 44, and a landscape
    // screen without insets.
    for (const ui::Screen& screen : {hv::testing::cutoutLandscape(),
                                     ui::Screen{{0, 0, 375, 812}, 3, ui::Orientation::Portrait, {44, 0, 34, 0}},
                                     ui::Screen{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}}}) {
        SCOPED_TRACE(std::to_string(screen.bounds.size.width) + " x " + std::to_string(screen.bounds.size.height));
        ListKit kit;
        // The screen is set before the page opens, so its first layout already uses these insets.
        kit.useScreen(screen);
        // An empty list, page 1 of 1, is enough: the position of the content must not depend on
        // rows.
        kit.sdk.fake.setReply(c.listPath, {{"lists", json::array()}, {"now_page", 1}, {"total_page", 1}});
        auto page = kit.open(c.make(kit), c.listPath);
        kit.window().layoutIfNeeded();
        ui::View& bar = kit.nav->navigationBar();
        // Converting to nullptr gives window coordinates, so the bar and the view can be compared
        // although their parents differ.
        const double barBottom = bar.convertRect(bar.bounds(), nullptr).maxY();
        ui::View* first = c.first ? page->view()->viewWithAccessibilityId(c.first) : &page->tableView();
        ASSERT_TRUE(first);
        EXPECT_DOUBLE_EQ(first->convertRect(first->bounds(), nullptr).minY(), barBottom);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ListPageUnderTheBar, testing::ValuesIn(kPages));

}  // namespace
