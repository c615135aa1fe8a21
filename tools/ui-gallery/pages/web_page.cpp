// The text-only web view showing markup (Chinese text, a heading, a list and a link), and an image
// view bound to a remote picture that is not there, so its placeholder shows.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/remote_image_loader.h"
#include "platform/ui/web_view.h"

using namespace platform::ui;

namespace gallery {

GalleryPage webPage() {
    return {"web", [](Window& window, GalleryContext& context) {
                // The page keeps to the screen's safe area, clear of a notch and a cutout.
                auto page = makeView<View>(safeArea(context, window));
                window.addSubview(page);
                const Rect area = page->bounds();
                const bool landscape = area.size.width > area.size.height;
                const double top = 16;

                auto title = makeView<Label>({16, top, area.size.width - 32, 26});
                title->setText("网页与远程图片 Web view");
                title->setFont("FZLanTingHeiS-H-GB", 18);
                page->addSubview(title);

                // Markup needs no loader; http and https pages would.
                const double iconSide = 72;
                const Rect webFrame = landscape ? Rect{16, top + 34, area.size.width - 32 - iconSide - 16, area.size.height - top - 50}
                                                : Rect{16, top + 34, area.size.width - 32, area.size.height - top - 170};
                auto web = makeView<WebView>(webFrame, context.fonts, nullptr);
                web->setBorderWidth(1);
                web->setBorderColor(Color::hex(0xcccccc));
                web->loadHTMLString(
                    "<html><head><title>活动公告</title></head><body>"
                    "<h2>春节充值返利</h2>"
                    "<p>活动期间单笔充值满 100 元即可获得额外 10% 的游戏币返还，奖励将在 24 小时内发放到账。</p>"
                    "<ul><li>每个账号限领一次</li><li>返利以游戏币形式发放</li></ul>"
                    "<p>详情请查看 <a href='rules.html'>活动规则</a>，如有疑问请联系客服。</p>"
                    "</body></html>",
                    "https://example.test/notice/");
                page->addSubview(web);

                // A remote picture that never loads leaves the placeholder.
                const Rect iconFrame = landscape ? Rect{area.size.width - 16 - iconSide, top + 34, iconSide, iconSide}
                                                 : Rect{16, area.size.height - 120, iconSide, iconSide};
                auto icon = makeView<ImageView>(iconFrame);
                icon->setContentMode(ContentMode::AspectFit);
                platform::RunLoop loop;
                platform::UrlSession session;
                platform::UrlFetcher fetcher(session, loop);
                RemoteImageLoader loader(fetcher, loop, context.images, "");
                loader.setImageWithURL(*icon, "", "gallery/photo");
                page->addSubview(icon);

                auto caption = makeView<Label>({iconFrame.maxX() + 12, iconFrame.minY(), 200, 24});
                if (landscape) caption->setFrame({iconFrame.minX() - 8, iconFrame.maxY() + 6, iconSide + 16, 24});
                caption->setText("占位图");
                caption->setFont("FZLanTingKanHei-R-GBK", 14);
                caption->setAlignment(landscape ? TextAlignment::Center : TextAlignment::Left);
                page->addSubview(caption);
            }};
}

}  // namespace gallery
