// The user centre's coupon centre, the voucher bills with the filter open and the welfare tab,
// filled with the demo's account data from the fake account server on loopback through the real
// transport.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/accountlists/bills.h"
#include "sdk/hv/accountlists/coupon_centre.h"
#include "sdk/hv/community/activities.h"
#include "sdk/hv/community/gift_codes.h"
#include "sdk/hv/community/welfare_page.h"
#include "sdk/hv/community/welfare_tab.h"

#include "platform/ui/navigation_controller.h"

using namespace platform::ui;

namespace gallery {

GalleryPage couponCentrePage() {
    return {"coupon-centre", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "account-lists");
                if (!host->ready()) return;
                auto page = std::make_shared<hv::HVSuCouponVC>(host->listContext());
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = [page, &window] {
                    if (page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                };
            }};
}

GalleryPage billsPage() {
    return {"bills-dropdown", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "account-lists");
                if (!host->ready()) return;
                auto page = std::make_shared<hv::HVSuBillVC>(host->listContext(), hv::HVSuBillVC::Ledger::Vouchers);
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = [page, &window, opened = false]() mutable {
                    if (page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    if (!opened) page->menu().toggle();
                    opened = true;
                    return true;
                };
            }};
}

// The welfare tab on one of its pages, its data the demo's: the welfare page with the VIP table
// unfolded and the benefits text folded, the gift packs, or the activities.
GalleryPage welfareTabPage(std::string name, size_t index) {
    return {std::move(name), [index](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "welfare");
                if (!host->ready()) return;
                auto container = std::make_shared<hv::HVSuWelfareVC>(host->listContext());
                host->show(window, container);
                if (index > 0) {
                    ScrollView& pages = container->scrollView();
                    pages.setContentOffset({pages.bounds().size.width * static_cast<double>(index), 0});
                    container->scrollViewDidEndDecelerating(pages);
                }
                context.ready = host->withPictures([container, index, &window] {
                    auto* page = dynamic_cast<hv::AccountListPage*>(container->children().at(index).get());
                    if (!page || page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                });
            }};
}

}  // namespace gallery
