// What a view's drawing needs: the cairo context in the view's bounds coordinates, fonts, art and
// the drawer's kept text layouts (none: text is laid out each time).
#pragma once

#include "platform/text/text.h"
#include "platform/ui/image_library.h"

typedef struct _cairo cairo_t;

namespace platform::ui {

class TextLayoutCache;

class DrawContext {
public:
    DrawContext(cairo_t* cr, FontLibrary& fonts, ImageLibrary& images, TextLayoutCache* textLayouts = nullptr)
        : cr_(cr), fonts_(fonts), images_(images), textLayouts_(textLayouts) {}
    cairo_t* cairo() const { return cr_; }
    FontLibrary& fonts() const { return fonts_; }
    ImageLibrary& images() const { return images_; }
    TextLayoutCache* textLayouts() const { return textLayouts_; }

private:
    cairo_t* cr_;
    FontLibrary& fonts_;
    ImageLibrary& images_;
    TextLayoutCache* textLayouts_;
};

// Draws the picture scaled into the rect, or, for no picture, the placeholder (a grey box with a
// cross) that marks missing art.
void drawImage(cairo_t* cr, const Image* image, double x, double y, double w, double h);

}  // namespace platform::ui
