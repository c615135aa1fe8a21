// sdk-gallery OUT_FOLDER [PAGE...]: the SDKs' windows and pages on every gallery screen to
// OUT_FOLDER/<page>-<screen>.png, with the tree dump beside it as .json.
#include "tools/gallery-runner/gallery_runner.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

int main(int argc, char** argv) {
    return gallery::runGallery("sdk-gallery", argc, argv, gallery::sdkGalleryPages(), gallery::galleryArtRoot());
}
