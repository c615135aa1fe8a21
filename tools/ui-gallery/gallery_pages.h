// The gallery's pages: each fills a screen-sized window with one family of controls, so every
// control can be looked at on every gallery screen.
#pragma once

#include "tools/gallery-runner/gallery_runner.h"

#include "platform/ui/label.h"

#include <memory>
#include <string>
#include <vector>

namespace gallery {

// Every page, one row per family of controls.
std::vector<GalleryPage> galleryPages();

// A small grey line of text naming what lies above or below it.
std::shared_ptr<platform::ui::Label> galleryCaption(const platform::ui::Rect& frame, const std::string& text);

// One function per page file under pages/.
GalleryPage basicsPage();
GalleryPage listsPage();
GalleryPage feedbackPage();
GalleryPage textPage();
GalleryPage navigationPage();
GalleryPage webPage();
GalleryPage artPage();
GalleryPage imagesPage();
GalleryPage letterboxPage();

}  // namespace gallery
