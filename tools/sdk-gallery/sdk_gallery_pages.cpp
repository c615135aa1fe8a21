// The table of SDK gallery pages.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

namespace gallery {

std::vector<GalleryPage> sdkGalleryPages() {
    return {
        benchPage(),
        couponCentrePage(),
        billsPage(),
    };
}

}  // namespace gallery
