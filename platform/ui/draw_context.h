// What a view's drawing needs: the cairo context in the view's bounds coordinates, fonts, art,
// the drawer's kept text layouts (none: text is laid out each time) and the bounds the view shows.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_library.h"

#include <optional>

typedef struct _cairo cairo_t;

namespace platform::ui {

class TextLayoutCache;

class DrawContext {
public:
    DrawContext(cairo_t* cr, FontLibrary& fonts, ImageLibrary& images, TextLayoutCache* textLayouts = nullptr,
                std::optional<Rect> shownBounds = std::nullopt)
        : cr_(cr), fonts_(fonts), images_(images), textLayouts_(textLayouts), shownBounds_(shownBounds) {}
    cairo_t* cairo() const { return cr_; }
    FontLibrary& fonts() const { return fonts_; }
    ImageLibrary& images() const { return images_; }
    TextLayoutCache* textLayouts() const { return textLayouts_; }
    // The bounds an animation shows the view with now; none: its own. Content is laid out in its
    // own bounds, and a view that cuts its content cuts it here, where the screen shows its box.
    const std::optional<Rect>& shownBounds() const { return shownBounds_; }

private:
    cairo_t* cr_;
    FontLibrary& fonts_;
    ImageLibrary& images_;
    TextLayoutCache* textLayouts_;
    std::optional<Rect> shownBounds_;
};

// Draws the picture scaled into the rect, or, for no picture, the placeholder (a grey box with a
// cross) that marks missing art.
void drawImage(cairo_t* cr, const Image* image, double x, double y, double w, double h);

}  // namespace platform::ui
