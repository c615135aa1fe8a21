// ui-gallery OUT_FOLDER [PAGE...]: every gallery page on every gallery screen to
// OUT_FOLDER/<page>-<screen>.png, with the tree dump beside it as .json.
#include "tools/gallery-runner/gallery_runner.h"
#include "tools/ui-gallery/gallery_pages.h"

int main(int argc, char** argv) {
    return gallery::runGallery("ui-gallery", argc, argv, gallery::galleryPages(), gallery::galleryArtRoot());
}
