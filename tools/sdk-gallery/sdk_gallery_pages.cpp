// The table of SDK gallery pages.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

namespace gallery {

// Builds the gallery's page list in one fixed order, anew on each call: first the pages whose
// functions return a single GalleryPage, then the groups whose functions return a vector, appended
// one group after another.
std::vector<GalleryPage> sdkGalleryPages() {
    // The bench window has to stay at the head, as the header promises. The welfare entries follow
    // their own order, not their index: index 2 is listed before index 1.
    std::vector<GalleryPage> pages{
        benchPage(),
        gxPropTilesPage(),
        gxRewardPage(),
        gxChooserPage(),
        gxTipPage(),
        userCentreHomePage(),
        userCentreSubAccountsPage(),
        couponCentrePage(),
        billsPage(),
        communityCommentsPage(),
        welfareTabPage("welfare", 0),
        welfareTabPage("welfare-gift-codes", 2),
        welfareTabPage("welfare-activities", 1),
        welfareTabPage("welfare-servers", 3),
    };
    // The temporary vector lives until its loop ends, so its pages can be moved out instead of
    // copied.
    for (GalleryPage& page : communityStrategiesPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : accountLoginPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : accountFormPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : accountPayPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : gxBootPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : gxGiftPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : gxWelfarePages()) pages.push_back(std::move(page));
    for (GalleryPage& page : gxWindowPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : gxVoucherPages()) pages.push_back(std::move(page));
    for (GalleryPage& page : gxPortraitStorePages()) pages.push_back(std::move(page));
    return pages;
}

}  // namespace gallery
