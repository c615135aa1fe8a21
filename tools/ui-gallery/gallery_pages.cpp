// The table of gallery pages.
#include "tools/ui-gallery/gallery_pages.h"

namespace gallery {

std::vector<GalleryPage> galleryPages() {
    return {
        basicsPage(),
        listsPage(),
        feedbackPage(),
        textPage(),
        navigationPage(),
        webPage(),
    };
}

}  // namespace gallery
