// The props-mall boot pop-ups and the notice over a stand-in for the game's frame, with the
// props-mall bundle's own art.
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/views/limit_buy_pop_view.h"
#include "sdk/gx/views/limit_time_pop_view.h"
#include "sdk/gx/views/lucky_gift_view.h"
#include "sdk/gx/views/no_set_pop_view.h"
#include "sdk/gx/views/notice_view.h"
#include "sdk/gx/views/prop_buttons.h"

using namespace platform::ui;

namespace gallery {
namespace {

// The art of GXFUNSDK.bundle, kept alive with the page.
ImageLibrary& mallArt(GalleryContext& context, Window& window) {
    // Shared with `context.keep` because a bare reference is returned: without that second owner
    // the library would be gone before the pop-up is built from it.
    auto art = std::make_shared<ImageLibrary>(LARCH_GX_SDK_DIR, context.windows.screen().scale);
    context.keep.push_back(art);
    auto game = makeView<View>(window.bounds());
    game->setBackgroundColor(Color::hex(0x3D8BFF));
    window.addSubview(game);
    return *art;
}

// The fill is captured by value, since the page's function runs long after this call has returned.
// mallArt() is evaluated as one of the fill's arguments, so the backdrop is in the window before
// the fill shows anything over it.
template <class Fill>
GalleryPage mallPage(std::string name, Fill fill) {
    return {std::move(name), [fill](Window& window, GalleryContext& context) { fill(window, context, mallArt(context, window)); }};
}

}  // namespace

// Only describes the pages; nothing is built until the gallery calls a page's function. Of these,
// only the limit-buy page sets `context.ready`, as its pictures arrive over loopback.
std::vector<GalleryPage> gxBootPages() {
    return {
        mallPage("gx-noset",
                 [](Window& window, GalleryContext& context, ImageLibrary& art) {
                     std::make_shared<gx::GXJHNoSetPopView>(context.loop, art, context.windows.screen())->show(window);
                 }),
        mallPage("gx-lucky",
                 [](Window& window, GalleryContext& context, ImageLibrary& art) {
                     std::make_shared<gx::GXJHLuckyGiftView>(context.loop, art, context.windows.screen())->show(window);
                 }),
        mallPage("gx-limit-buy",
                 [](Window& window, GalleryContext& context, ImageLibrary& art) {
                     // The level's offer as the demo's game server answers it, with its props' pictures.
                     auto mall = std::make_shared<DemoMall>(context);
                     // The button maker is built from this mall's kit and the `ready` check holds
                     // a plain pointer to it, so the mall has to outlast this function.
                     context.keep.push_back(mall);
                     // Two image sources meet here: the pop-up takes its own art from `art`, while
                     // the prop buttons get the mall's kit, which carries the remote-picture
                     // loader.
                     auto pop = std::make_shared<gx::GXJHLimitBuyPopView>(context.loop, art, context.windows.screen(),
                                                                          gx::propsButtonMaker(mall->services.kit));
                     // When data() answers null, indexing it gives a null "items", and itemsOf()
                     // makes an empty list of that.
                     pop->binData(itemsOf(mall->data("/boot/level")["items"]));
                     pop->show(window);
                     context.ready = [shown = mall.get()] { return shown->idle(); };
                 }),
        mallPage("gx-limit-time",
                 [](Window& window, GalleryContext& context, ImageLibrary& art) {
                     auto countdown = std::make_shared<gx::Countdown>(context.loop);
                     // The pop-up is handed the countdown by reference, so the page has to own it
                     // once the local pointer is gone.
                     context.keep.push_back(countdown);
                     std::make_shared<gx::GXJHLimitTimePopView>(context.loop, art, context.windows.screen(), *countdown)
                         ->show(window);
                 }),
        mallPage("gx-notice",
                 [](Window& window, GalleryContext& context, ImageLibrary&) {
                     // The notice takes fonts and no image library, so the art goes unnamed; going
                     // through mallPage still gives it the backdrop.
                     auto panel = std::make_shared<gx::JHGXNoticeView>(context.fonts, nullptr, context.windows.screen(),
                                                                       [](const std::string&) {});
                     panel->notice_title = "游戏公告";
                     panel->notice_type = "3";
                     // The notice's content is itself JSON text, held in a raw string so its
                     // quotes need no escapes. `url_content` repeats words that occur inside
                     // `content`; keep the two in step when editing the sentence.
                     panel->notice_content =
                         R"({"content":"亲爱的玩家：本周六凌晨两点停服维护，详情请点击这里查看。","url_content":"这里","url":"https://example.com/notice"})";
                     panel->show(window);
                 }),
    };
}

}  // namespace gallery
