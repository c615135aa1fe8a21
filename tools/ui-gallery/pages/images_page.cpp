// One picture in every content mode, at its own size in points, and the same picture downloaded
// from a loopback server by the remote image loader.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/remote_image_loader.h"

#include "tests/support/loopback_http_server.h"

#include <fstream>
#include <iterator>
#include <tuple>

using namespace platform::ui;

namespace gallery {
namespace {

// What the download needs until the page is drawn; members go in reverse order.
struct RemotePicture {
    // The route is registered before the server starts, so the first request already finds it. Its
    // handler keeps this, so the object must stay at one address; the page holds it through a
    // shared_ptr.
    explicit RemotePicture(platform::RunLoop& loop, std::string png) : fetcher(session, loop), bytes(std::move(png)) {
        server.server().Get("/photo.png", [this](const httplib::Request&, httplib::Response& answer) {
            answer.set_content(bytes, "image/png");
        });
        server.start();
    }
    // The order matters at both ends. The fetcher is built from the session and so comes after it.
    // On the way out the loader goes before the fetcher it uses, and the server before the bytes
    // its handler reads.
    platform::UrlSession session;
    platform::UrlFetcher fetcher;
    std::string bytes;
    LoopbackHttpServer server;
    std::unique_ptr<RemoteImageLoader> loader;
};

}  // namespace

// Fills a grid of five boxes: three content modes, the natural size, then the download. The
// function returns while the download is still running, and the ready check tells when it can be
// drawn.
GalleryPage imagesPage() {
    return {"images", [](Window& window, GalleryContext& context) {
                const Rect area = safeArea(context, window);
                const bool landscape = area.size.width > area.size.height;
                // The 48 is three gaps of 16 around two columns: an area 375 wide gives boxes of
                // 163.5.
                const double side = landscape ? 150 : (area.size.width - 48) / 2;
                const Size box{side, side * 0.75};
                // Maps a running index to a box, row by row; index 3 in portrait is column 1 of
                // row 1. Rows lie 40 further apart than the box height, for the 4-point gap, the
                // 16-point caption and 20 points of space.
                const auto place = [&](int index) {
                    const int perRow = landscape ? 4 : 2;
                    return Rect{area.minX() + 16 + (index % perRow) * (box.width + 16),
                                area.minY() + 16 + (index / perRow) * (box.height + 40), box.width, box.height};
                };

                int index = 0;
                for (const auto& [mode, name] : {std::tuple{ContentMode::ScaleToFill, "scale to fill"},
                                                 std::tuple{ContentMode::AspectFit, "aspect fit"},
                                                 std::tuple{ContentMode::AspectFill, "aspect fill (clipped)"}}) {
                    const Rect frame = place(index++);
                    auto view = makeView<ImageView>(frame);
                    view->setImage(context.images, "gallery/photo");
                    view->setContentMode(mode);
                    view->setBackgroundColor(Color::hex(0xDDDDDD));
                    // Aspect fill covers the box by letting the picture run past it, so the
                    // overflow has to be cut.
                    view->setClipsToBounds(true);
                    window.addSubview(view);
                    window.addSubview(galleryCaption({frame.minX(), frame.maxY() + 4, frame.size.width, 16}, name));
                }

                // Its own size: 60 x 40 points whatever the screen's scale.
                const Rect slot = place(index++);
                // Starts without a size, which sizeToFit then takes from the picture; the slot
                // gives only the position and the caption's place.
                auto natural = makeView<ImageView>({slot.minX(), slot.minY(), 0, 0});
                natural->setImage(context.images, "gallery/photo");
                natural->sizeToFit();
                window.addSubview(natural);
                window.addSubview(galleryCaption({slot.minX(), slot.maxY() + 4, slot.size.width, 16}, "sizeToFit 60×40 pt"));

                // The "@2x" file's bytes, downloaded: a picture of scale 1 shown aspect fit.
                std::ifstream file(context.artRoot / "gallery/photo@2x.png", std::ios::binary);
                // A file that doesn't open yields an empty string here, not an exception.
                auto remote = std::make_shared<RemotePicture>(
                    context.loop, std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
                // Made after the struct because it needs the fetcher inside it.
                remote->loader = std::make_unique<RemoteImageLoader>(remote->fetcher, context.loop, context.images,
                                                                     context.scratchFolder / "remote-cache");
                const Rect frame = place(index++);
                auto view = makeView<ImageView>(frame);
                view->setContentMode(ContentMode::AspectFit);
                view->setBackgroundColor(Color::hex(0xDDDDDD));
                window.addSubview(view);
                const std::string url = remote->server.url("/photo.png");
                remote->loader->setImageWithURL(*view, url, "");
                window.addSubview(galleryCaption({frame.minX(), frame.maxY() + 4, frame.size.width, 16}, "remote 127.0.0.1"));
                // Both tests are needed: no loads in flight doesn't by itself show that this
                // picture reached the view. The raw pointers own nothing; the window holds the
                // view and context.keep the download.
                context.ready = [remote = remote.get(), view = view.get(), url] {
                    return remote->loader->loadsInFlight() == 0 && view->imageName() == url;
                };
                // Without this the server and loader would go when the function returns, leaving
                // the ready check with a dangling pointer.
                context.keep.push_back(remote);
            }};
}

}  // namespace gallery
