// The SDK gallery's pages: the bench window first, then the SDKs' windows and pages.
#pragma once

#include "tools/gallery-runner/gallery_runner.h"

#include <string>
#include <vector>

namespace gallery {

// Every page, the bench window first.
std::vector<GalleryPage> sdkGalleryPages();

// One function per page file under pages/.
GalleryPage benchPage();
GalleryPage gxPropTilesPage();
GalleryPage gxRewardPage();
GalleryPage gxChooserPage();
GalleryPage gxTipPage();
// The account SDK's login window, real-name form, notice, floating button and minors' cover.
std::vector<GalleryPage> accountLoginPages();
GalleryPage userCentreHomePage();
// The user centre in its tab bar and its forms, the chooser's alerts, the agreement and web
// payment pages, the bookings and the messages.
std::vector<GalleryPage> accountFormPages();
GalleryPage userCentreSubAccountsPage();
GalleryPage couponCentrePage();
GalleryPage billsPage();
// The comments page with an emoji comment and the emoji keyboard open.
GalleryPage communityCommentsPage();
// The strategies tab on its strategy list and on its comments page.
std::vector<GalleryPage> communityStrategiesPages();
// The welfare tab showing the page of that index.
GalleryPage welfareTabPage(std::string name, size_t index);
// The account SDK's cashier with a coupon, coupon chooser, pay result notice and top-up page.
std::vector<GalleryPage> accountPayPages();
// The props-mall boot pop-ups and notice.
std::vector<GalleryPage> gxBootPages();
// The landscape gift pages in their content table: the sponsor privilege page and the limited-buy page.
std::vector<GalleryPage> gxGiftPages();
// The limited-time page with its chooser, the cumulative-charge, online and holiday pages, and the
// daily gift's reward pop-up.
std::vector<GalleryPage> gxWelfarePages();

// The props-mall gifts and super-discount windows and the store in both orientations (landscape
// gifts with a tier list open; portrait gifts on every gift page and on a menu without a page; the
// store's cabinet, sponsor and bug pages, a wheel mid-spin and the draw's result pop-up).
std::vector<GalleryPage> gxWindowPages();
// The voucher page of menu 9 and its pop-ups.
std::vector<GalleryPage> gxVoucherPages();
// The portrait store's welfare turntable at rest and mid-spin, and its super turntable.
std::vector<GalleryPage> gxPortraitStorePages();

}  // namespace gallery
