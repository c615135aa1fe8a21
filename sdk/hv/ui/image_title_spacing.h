// Where a button's image sits against its title: the edge insets that put the image above, left
// of, below or right of the title with a space between them.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/button.h"

namespace hv {

enum class ImageTitleStyle { Top = 0, Left = 1, Bottom = 2, Right = 3 };

struct ImageTitleInsets {
    platform::ui::Insets title;
    platform::ui::Insets image;
    friend bool operator==(const ImageTitleInsets&, const ImageTitleInsets&) = default;
};

// The insets for a style number (another number: none), the space, the image's size and the
// title's natural size.
ImageTitleInsets imageTitleInsets(int style, double space, platform::ui::Size image, platform::ui::Size title);

// Sets the button's title and image insets from its current image and title.
void layoutButtonWithEdgeInsetsStyle(platform::ui::Button& button, platform::FontLibrary& fonts, int style,
                                     double imageTitleSpace);

// CXRImageTitleBtn's look: the image 5 points above the title.
void placeImageAboveTitle(platform::ui::Button& button, platform::FontLibrary& fonts);

}  // namespace hv
