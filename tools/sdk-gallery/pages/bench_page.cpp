// The bench window over a stand-in for the game's frame.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "tools/gallery-runner/bench_window.h"

using namespace platform::ui;

namespace gallery {

GalleryPage benchPage() {
    return {"bench", [](Window& window, GalleryContext& context) {
                const Rect bounds = window.bounds();
                // The game's frame: a sky over a ground, as the overlay would find it.
                auto sky = makeView<View>({0, 0, bounds.size.width, bounds.size.height * 0.6});
                sky->setBackgroundColor(Color::hex(0x3D8BFF));
                window.addSubview(sky);
                auto ground = makeView<View>({0, bounds.size.height * 0.6, bounds.size.width, bounds.size.height * 0.4});
                ground->setBackgroundColor(Color::hex(0x2E7D32));
                window.addSubview(ground);
                fillBenchWindow(window, context.images, safeArea(context, window));
            }};
}

}  // namespace gallery
