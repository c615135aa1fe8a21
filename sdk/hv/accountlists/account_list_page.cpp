// The list pages' base: bar height, toasts, the box-app opener and the paged request with caps.
#include "sdk/hv/accountlists/account_list_page.h"

#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// The base is initialised before context_, so the loop is read from `context` before it is moved
// from. Swapping the two uses would read a moved-from context.
AccountListPage::AccountListPage(AccountListContext context)
    : HVRefreshViewController(context.services.application().loop()), context_(std::move(context)) {}

// With a navigation controller the dismissal is asked of the whole stack, otherwise of the page.
// The completion reads isHideSuspend when it runs, not when the close is requested, so a choice
// made in between counts. It holds the button weakly but `vale` as a plain pointer, so `vale` has
// to outlive the dismissal.
void closeUserCentre(ui::ViewController& page, std::weak_ptr<CXRHelperBtn> button, ShareVale& vale) {
    ui::ViewController* nav = page.navigationController();
    ui::ViewController& asker = nav ? *nav : page;
    asker.dismiss(true, [button = std::move(button), vale = &vale] {
        if (auto shown = button.lock(); shown && !vale->isHideSuspend) shown->show();
    });
}

double AccountListPage::barHeight() const {
    // Held landscape the home indicator's strip lies below, not above: the bar is no taller.
    if (const ui::NavigationController* nav = navigationController()) return nav->barHeight();
    return homeIndicator() ? 88 : 64;
}

bool AccountListPage::homeIndicator() const { return hasHomeIndicator(context_.services, context_.vale); }

Params AccountListPage::accountParams() {
    ShareVale& vale = context_.vale;
    Params params;
    params.setField("username", vale.userName())
        .setField("gid", vale.gameID())
        .setField("cpsId", vale.chanelid())
        .setField("appid", vale.appID());
    return params;
}

void AccountListPage::toast(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *view());
}

void AccountListPage::openBoxPage() {
    const OptionalText& address = context_.vale.iosWapBoxUrl;
    if (!address || address->empty()) return;
    // The box app's scheme sits last so that the span can leave it out: with no scheme configured
    // just "http" and "https" are passed, and an empty entry never reaches the list of allowed
    // schemes.
    const std::array<std::string_view, 3> allowed = {"http", "https", context_.boxAppScheme};
    const size_t schemes = context_.boxAppScheme.empty() ? 2 : 3;
    context_.services.application().openURL(*address, std::span(allowed.data(), schemes));
}

// Absent fields are left out of the object instead of being written as null, so the paging step
// can tell that they are missing. Rows that are not an array pass through uncapped for that step
// to judge.
nlohmann::json AccountListPage::cappedPage(const ListReply& reply, bool isHeader) {
    nlohmann::json data = nlohmann::json::object();
    if (reply.rows) {
        data["lists"] = *reply.rows;
        if (reply.rows->is_array()) {
            // A first page replaces the list, so it counts as holding nothing. With 1950 rows
            // held, a next page has room for min(100, 2000 - 1950) = 50, and a reply of 80 loses
            // its last 30. Limiting `held` to kMaxRows keeps the unsigned subtraction from
            // wrapping.
            const size_t held = isHeader ? 0 : std::min(dataSource.size(), kMaxRows);
            const size_t room = std::min(kMaxRowsPerReply, kMaxRows - held);
            auto& rows = data["lists"];
            if (rows.size() > room) {
                log("list reply of " + std::to_string(rows.size()) + " rows: " + std::to_string(rows.size() - room) +
                    " dropped past the caps of " + std::to_string(kMaxRowsPerReply) + " per reply and " +
                    std::to_string(kMaxRows) + " in all");
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(room), rows.end());
            }
        }
    }
    if (reply.nowPage) data["now_page"] = *reply.nowPage;
    if (reply.totalPage) data["total_page"] = *reply.totalPage;
    return data;
}

// The request goes out with the page code and a generation number. The reply then passes three
// gates in order: it must still be current, `read` must accept it, and finishPageLoad must take
// the capped page. `taken` runs only after all three.
void AccountListPage::loadListPage(std::string_view path, Params params, bool isHeader, ReadReply read,
                                   std::function<void()> taken) {
    params.setValue("pagecode", pageCodeForLoad(isHeader));
    // A first-page load starts a new generation and a next-page load joins the current one. If a
    // next page leaves with 4 and a first-page load then raises the counter to 5, the late reply
    // no longer matches and its rows cannot land in the new list.
    const std::uint64_t generation = isHeader ? ++generation_ : generation_;
    // True when the reply still belongs to the list the page shows.
    const auto current = [generation, isHeader](AccountListPage& self) {
        if (generation == self.generation_) return true;
        self.log("list reply of an overtaken load dropped");
        // A dropped reply still has to end the loading state of the header or footer that started
        // it.
        self.tableViewDidFinishTriggerHeader(isHeader, false);
        return false;
    };
    auto weak = weak_from_this();
    // Both handlers hold the page weakly, so a reply that arrives after the page is gone does
    // nothing.
    context_.transport.postForm(
        path, params,
        guarded<AccountListPage>(weak,
                                 [isHeader, read, taken, current](AccountListPage& self, const nlohmann::json& reply) {
                                     // Checked before `read`, which may show a refusal to the
                                     // player; an overtaken load should not raise a message about
                                     // a list no longer shown.
                                     if (!current(self)) return;
                                     const std::optional<ListReply> rows = read(reply, isHeader);
                                     if (!rows || !self.finishPageLoad(isHeader, self.cappedPage(*rows, isHeader)))
                                         return;
                                     // Has to follow finishPageLoad, since the size that counts is
                                     // that of the list with the new rows in it.
                                     if (self.dataSource.size() >= kMaxRows)
                                         self.totalPage = self.page;  // full: no further page is asked for
                                     if (taken) taken();
                                 }),
        guarded<AccountListPage>(weak, [isHeader, current](AccountListPage& self, const TransportError&) {
            if (current(self)) self.finishPageLoad(isHeader, std::nullopt);
        }));
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const ui::Rect& frame, double fontSize, const ui::Color& color,
                                    std::string id) {
    auto label = ui::makeView<ui::Label>(frame);
    label->setFont("PingFang SC", fontSize);
    label->setTextColor(color);
    label->setAccessibilityId(std::move(id));
    parent.addSubview(label);
    return label;
}

// The card joins the parent at once, so call this before adding the picture that is to lie above
// it.
std::shared_ptr<ui::View> addArtCard(ui::View& parent, const ui::Rect& frame) {
    auto card = ui::makeView<ui::View>(frame);
    card->setBackgroundColor(ui::Color::white());
    card->setCornerRadius(8);
    card->setUserInteractionEnabled(false);
    parent.addSubview(card);
    return card;
}

// Exactly one of the two is visible afterwards. The test looks at the picture's present state, so
// call this after setting the image, and again whenever the image changes.
void showArtOrCard(ui::ImageView& art, ui::View& card) {
    const bool missing = art.imageMissing();
    art.setHidden(missing);
    card.setHidden(!missing);
}

Field memberIn(const nlohmann::json& reply, std::string_view outer, std::string_view inner) {
    return member(member(reply, outer), inner);
}

// A JSON null is a value that is present, so it needs its own test beside the one for a missing
// field.
std::string shownText(const Field& value) {
    if (!value || value->is_null()) return {};
    return textOf(value);
}

}  // namespace hv
