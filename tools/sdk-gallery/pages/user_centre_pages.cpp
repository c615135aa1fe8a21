// The user centre's home page and its sub-account page with one row expanded, filled with the
// demo's account from the fake account server on loopback.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/usercenter/sub_accounts.h"
#include "sdk/hv/usercenter/user_home.h"

using namespace platform::ui;

namespace gallery {
namespace {

// Puts the page's view over the whole window; the host keeps the page.
void showPage(Window& window, AccountHost& host, std::shared_ptr<ViewController> page) {
    page->view()->setFrame(window.bounds());
    window.addSubview(page->view());
    // The controller's own layout pass, as a stack or tab bar runs it.
    page->layoutView();
    host.hold(std::move(page));
}

}  // namespace

GalleryPage userCentreHomePage() {
    return {"user-centre-home", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "user-centre-home");
                if (!host->ready()) return;
                auto home = std::make_shared<hv::HVSuUserVC>(host->centreContext());
                home->view();
                home->viewDidLayoutSubviews();
                showPage(window, *host, home);
                context.ready = host->withPictures([home = home.get(), &window] {
                    if (home->dic().empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                });
            }};
}

GalleryPage userCentreSubAccountsPage() {
    return {"user-centre-sub-accounts", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "user-centre-sub-accounts");
                if (!host->ready()) return;
                auto page = std::make_shared<hv::HVSuSubNameVC>(host->centreContext());
                // The home page hands on the account's avatar.
                if (const auto account = host->fake.account("player01")) page->iconUrl = account->avatar;
                page->view();
                showPage(window, *host, page);
                context.ready = host->withPictures([page = page.get(), &window, expanded = false]() mutable {
                    if (page->dataSource().empty()) return false;
                    page->tableView().layoutIfNeeded();
                    if (!expanded)
                        if (auto* cell = dynamic_cast<hv::HVSuSuNameCell*>(page->tableView().cellForRow({0, 0}))) {
                            cell->doBtnClick();
                            expanded = true;
                        }
                    window.layoutIfNeeded();
                    return expanded;
                });
            }};
}

}  // namespace gallery
