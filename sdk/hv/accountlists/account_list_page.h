// The user centre's list pages share this base: what they need of the SDK, the bar height they
// sit below, toasts, the box-app opener and the one way a page of rows is asked for and taken
// (through the paged-list base's paging step, with the row caps). Main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/ui/home_indicator.h"
#include "sdk/hv/ui/refresh_view_controller.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// What the list pages need; everything outlives the pages.
struct AccountListContext {
    platform::ui::AppServices& services;
    ShareVale& vale;
    Transport& transport;
    LogHook log;
    // For the pages that open server pages (messages): the box app's scheme and the button the
    // web page shows again when it closes the user centre.
    std::string boxAppScheme;
    std::weak_ptr<CXRHelperBtn> button;
};

// Closes the user centre that holds the page; the floating button shows again once it has closed
// unless the player hid it.
void closeUserCentre(platform::ui::ViewController& page, std::weak_ptr<CXRHelperBtn> button, ShareVale& vale);

// What a list reply holds once a page has read it: the rows and the page counters (none when the
// reply lacks them, which the paging step refuses).
struct ListReply {
    Field rows;
    Field nowPage;
    Field totalPage;
};

class AccountListPage : public HVRefreshViewController {
public:
    // Rows a reply may bring and rows a list may hold; the rest is dropped with a log line.
    static constexpr size_t kMaxRowsPerReply = 100;
    static constexpr size_t kMaxRows = 2000;

    explicit AccountListPage(AccountListContext context);
    std::string_view kind() const override { return "AccountListPage"; }

    AccountListContext& context() { return context_; }
    // The height of the navigation bar over the page: 88 under a notch, 64 beside a cutout or on a
    // plain screen. Out of a stack, 88 below a system of version 11 or later whose key window has a
    // bottom safe-area inset, else 64.
    double barHeight() const;
    // hasHomeIndicator for the page's services.
    bool homeIndicator() const;
    // A toast with the message on the page's view; no message, no toast.
    void toast(const std::optional<std::string>& message);
    // Opens the box app's page from the login reply; nothing without one.
    void openBoxPage();
    // The account's "username", "gid", "cpsId" and "appid", which most list requests carry.
    Params accountParams();

    // Reads a reply into rows and counters; none when the page refused it (and said so).
    using ReadReply = std::function<std::optional<ListReply>(const nlohmann::json& reply, bool isHeader)>;
    // Form-posts `params` with "pagecode" (raised first for a next page) to the path and hands the
    // reply to the paging step; a transport failure ends the loading state and, for a next page,
    // puts the page back. `taken` runs once the paging step has taken the reply's rows. A reply to
    // a load that a newer first-page load overtook (another side, tab or filter) is dropped with a
    // log line and only ends the loading state.
    void loadListPage(std::string_view path, Params params, bool isHeader, ReadReply read,
                      std::function<void()> taken = {});
    // The page as the paging step takes it: rows capped, counters carried over when present.
    nlohmann::json cappedPage(const ListReply& reply, bool isHeader);

protected:
    template <typename Page, typename F>
    static auto guarded(const std::weak_ptr<platform::ui::ViewController>& weak, F f) {
        return [weak, f](auto&&... args) {
            if (auto self = std::static_pointer_cast<Page>(weak.lock())) f(*self, args...);
        };
    }
    // A control action that reaches the page while it lives.
    template <typename Page, typename F>
    platform::ui::Control::Action guardedAction(F f) {
        std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
        return [weak, f](platform::ui::Control&) {
            if (auto self = std::static_pointer_cast<Page>(weak.lock())) f(*self);
        };
    }
    void log(const std::string& line) const {
        if (context_.log) context_.log(line);
    }

private:
    AccountListContext context_;
    // Raised by each first-page load; replies of older loads are stale.
    std::uint64_t generation_ = 0;
};

// A label added to the parent: the system font of the size, the colour, an accessibility id.
std::shared_ptr<platform::ui::Label> addLabel(platform::ui::View& parent, const platform::ui::Rect& frame,
                                              double fontSize, const platform::ui::Color& color, std::string id);
// A card under a picture view, shown in its place while its art is missing from the SDK bundle.
std::shared_ptr<platform::ui::View> addArtCard(platform::ui::View& parent, const platform::ui::Rect& frame);
void showArtOrCard(platform::ui::ImageView& art, platform::ui::View& card);
// The dark-grey system colour.
inline platform::ui::Color darkGray() {
    return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
}

// The reply's value at a key inside a key ("c" then "lists"); none when either is missing.
Field memberIn(const nlohmann::json& reply, std::string_view outer, std::string_view inner);
// A "%@" text for labels that show a value as it comes: "" when missing or null.
std::string shownText(const Field& value);

}  // namespace hv
