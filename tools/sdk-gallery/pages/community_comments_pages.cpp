// The strategies tab in its container: the strategy list, the comments page, and the comments page
// with an emoji comment in its list and the emoji keyboard open under a comment being typed, filled
// with the demo's account data from the fake account server on loopback.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/community/emoji_set.h"
#include "sdk/hv/community/strategies.h"

#include "platform/ui/navigation_controller.h"

using namespace platform::ui;

namespace gallery {
namespace {

// The container on the page of `index`, taken once that page's list has loaded.
GalleryPage strategiesTabPage(std::string name, size_t index) {
    return {std::move(name), [index](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "community-strategies");
                if (!host->ready()) return;
                auto container = std::make_shared<hv::HVSuStrategyVC>(host->listContext(), [] {});
                host->show(window, std::make_shared<NavigationController>(container));
                context.ready = host->withPictures([weak = std::weak_ptr<hv::HVSuStrategyVC>(container), &window, index,
                                                    switched = false]() mutable {
                    auto shown = weak.lock();
                    if (!shown || !shown->isViewLoaded()) return false;
                    if (!switched) {
                        window.layoutIfNeeded();
                        if (index > 0) shown->doBtnClick(static_cast<int>(index));
                        switched = true;
                        return false;
                    }
                    auto& page = static_cast<hv::AccountListPage&>(*shown->children().at(index));
                    if (!page.isViewLoaded()) return false;
                    if (auto* comments = dynamic_cast<hv::HVPingVC*>(&page)) {
                        if (comments->models().empty()) return false;
                    } else if (page.dataSource.empty()) {
                        return false;
                    }
                    window.layoutIfNeeded();
                    return true;
                });
            }};
}

}  // namespace

std::vector<GalleryPage> communityStrategiesPages() {
    return {strategiesTabPage("community-strategies", 0), strategiesTabPage("community-comments", 1)};
}

GalleryPage communityCommentsPage() {
    return {"community-comments-emoji", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "community-comments");
                if (!host->ready()) return;
                auto container = std::make_shared<hv::HVSuStrategyVC>(host->listContext(), [] {});
                host->show(window, std::make_shared<NavigationController>(container));
                // Held weakly: the pages must go with the host, before the services their bar uses.
                context.ready = host->withPictures([weak = std::weak_ptr<hv::HVSuStrategyVC>(container), &window,
                                                    step = 0]() mutable {
                    auto shown = weak.lock();
                    if (!shown || !shown->isViewLoaded()) return false;
                    if (step == 0) {
                        window.layoutIfNeeded();
                        shown->doBtnClick(1);
                        step = 1;
                        return false;
                    }
                    auto& page = static_cast<hv::HVPingVC&>(*shown->children().at(1));
                    if (!page.isViewLoaded() || page.models().empty()) return false;
                    auto& bar = page.inputView();
                    if (step == 1) {
                        bar.toggleKeyboardDidClick();
                        const auto& set = hv::HVStickerDataManager::sharedInstance().allEmojis();
                        bar.textView().insertText("同求");
                        bar.emojiDidTap(&set[1]);
                        step = 2;
                        return false;
                    }
                    window.layoutIfNeeded();
                    return bar.stickerKeyboard().superview() != nullptr;
                });
            }};
}

}  // namespace gallery
