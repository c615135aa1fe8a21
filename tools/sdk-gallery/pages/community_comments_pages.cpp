// The comments page of the strategies tab (inside its container) with an emoji comment in its list and the emoji
// keyboard open under a comment being typed, filled from the fake account server on loopback.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/community/emoji_set.h"
#include "sdk/hv/community/strategies.h"

#include "platform/ui/navigation_controller.h"

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

json galleryComment(int id, const char* name, const char* content, int level, int good, int liked) {
    return {{"id", id},          {"full_name", name}, {"content", content}, {"createtime", "2026-12-0" + std::to_string(id)},
            {"avatar", ""},      {"good", good},      {"isgood", liked},    {"level", level},
            {"goldcoin", 20 * level}, {"vippic", ""}, {"paypic", json::array()}};
}

}  // namespace

GalleryPage communityCommentsPage() {
    return {"community-comments-emoji", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "community-comments");
                if (!host->ready()) return;
                host->fake.setListRows(
                    "Sdkcomments/get",
                    json::array({galleryComment(1, "星海旅人", "新版本的副本太好玩了\U0001F606\U0001F44D\U0001F3FD", 1, 12, 1),
                                 galleryComment(2, "夜航船", "求一个开荒攻略\U0001F64F", 2, 3, 0),
                                 galleryComment(3, "小白", "签到奖励什么时候发？", 0, 0, 0)}));
                host->fake.setListRows("Sdkdetail/gonglue", json::array());
                auto container = std::make_shared<hv::HVSuStrategyVC>(host->listContext(), [] {});
                host->show(window, std::make_shared<NavigationController>(container));
                // Held weakly: the pages must go with the host, before the services their bar uses.
                context.ready = [weak = std::weak_ptr<hv::HVSuStrategyVC>(container), &window,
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
                };
            }};
}

}  // namespace gallery
