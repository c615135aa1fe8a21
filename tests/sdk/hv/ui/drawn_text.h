// Whether a view's text can be seen: the view's root drawn with the text and again without it,
// and the pixels inside the view where the two differ clearly counted. A title in the colour of
// what lies behind it changes no pixel.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_input_view.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace hv::testing {

// Pixels (at scale 2) inside `view` whose red, green and blue move by 150 or more in sum when
// `hide` takes the text away; `show` puts it back.
inline int standOutPixels(const platform::ui::Renderer& renderer, const platform::ui::View& root,
                          const platform::ui::View& view, const std::function<void()>& hide,
                          const std::function<void()>& show) {
    constexpr double kScale = 2;
    const platform::ui::RgbaPixels with = renderer.render(root, kScale);
    hide();
    const platform::ui::RgbaPixels without = renderer.render(root, kScale);
    show();
    const platform::ui::Rect r = view.convertRect(view.bounds(), &root);
    int count = 0;
    for (int y = static_cast<int>(r.minY() * kScale); y < static_cast<int>(r.maxY() * kScale); ++y) {
        for (int x = static_cast<int>(r.minX() * kScale); x < static_cast<int>(r.maxX() * kScale); ++x) {
            if (x < 0 || y < 0 || x >= with.width || y >= with.height) continue;
            const size_t at = (static_cast<size_t>(y) * with.width + x) * 4;
            int moved = 0;
            for (int c = 0; c < 3; ++c) moved += std::abs(with.pixels[at + c] - without.pixels[at + c]);
            if (moved >= 150) ++count;
        }
    }
    return count;
}

// The button's shown title, taken away and put back.
inline int titleStandOutPixels(const platform::ui::Renderer& renderer, const platform::ui::View& root,
                               platform::ui::Button& button) {
    const std::string title = button.currentTitle();
    return standOutPixels(
        renderer, root, button, [&] { button.setTitle("", button.state()); }, [&] { button.setTitle(title, button.state()); });
}

// A text view's or field's text, taken away and put back.
inline int textStandOutPixels(const platform::ui::Renderer& renderer, const platform::ui::View& root,
                              platform::ui::TextInputView& view) {
    const std::string text = view.text();
    return standOutPixels(renderer, root, view, [&] { view.setText(""); }, [&] { view.setText(text); });
}

}  // namespace hv::testing
