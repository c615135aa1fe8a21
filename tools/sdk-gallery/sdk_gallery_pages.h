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
// The props-mall boot pop-ups and notice.
std::vector<GalleryPage> gxBootPages();
// The landscape gift pages in their content table: the sponsor privilege page and the limited-buy page.
std::vector<GalleryPage> gxGiftPages();

// The props-mall landscape gifts window with a tier list open, and the super-discount window.
std::vector<GalleryPage> gxWindowPages();

}  // namespace gallery
