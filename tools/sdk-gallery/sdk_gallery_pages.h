// The SDK gallery's pages: the bench window first, then the SDKs' windows and pages.
#pragma once

#include "tools/gallery-runner/gallery_runner.h"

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
GalleryPage userCentreSubAccountsPage();
GalleryPage couponCentrePage();
GalleryPage billsPage();
// The account SDK's cashier with a coupon, coupon chooser, pay result notice and top-up page.
std::vector<GalleryPage> accountPayPages();
// The props-mall boot pop-ups and notice.
std::vector<GalleryPage> gxBootPages();

}  // namespace gallery
