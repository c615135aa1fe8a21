// The table of gallery pages and what they share.
#include "tools/ui-gallery/gallery_pages.h"

namespace gallery {

// Gathers the one-page functions into the list that main hands to the runner, and makes the grey
// captions that pages share.
std::vector<GalleryPage> galleryPages() {
    return {
        basicsPage(),
        listsPage(),
        feedbackPage(),
        textPage(),
        navigationPage(),
        webPage(),
        artPage(),
        imagesPage(),
        letterboxPage(),
    };
}

// The frame is used as given, without measuring the text; callers pass 16 points of height for
// this 12-point font.
std::shared_ptr<platform::ui::Label> galleryCaption(const platform::ui::Rect& frame, const std::string& text) {
    auto label = platform::ui::makeView<platform::ui::Label>(frame);
    label->setText(text);
    label->setFont("FZLanTingKanHei-R-GBK", 12);
    label->setTextColor(platform::ui::Color::hex(0x666666));
    return label;
}

}  // namespace gallery
