// Controllers: a navigation bar with a title and back button over a pushed page, a tab bar with
// Chinese titles, and a modal card presented over both.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"

using namespace platform::ui;

namespace gallery {
namespace {

// The user centre's tab pictures (the account SDK's art, linked beside the gallery's own), by tab.
constexpr const char* kTabArt[] = {"one", "two", "three", "four", "five"};

TabBarItem tabItem(const std::string& title, size_t index) {
    const std::string art = std::string("DOZUV.bundle/hv_tabbar_") + kTabArt[index % std::size(kTabArt)];
    return {title, art + "0", art + "1"};
}

// A page as wide as the window with a line of text below the bar.
std::shared_ptr<ViewController> textPage(const std::string& title, const std::string& body, double width) {
    auto page = std::make_shared<ViewController>();
    page->setTitle(title);
    page->view()->setBackgroundColor(Color::hex(0xF4F6FA));
    auto label = makeView<Label>({16, NavigationController::kBarHeight + 16, width - 32, 60});
    label->setText(body);
    label->setNumberOfLines(0);
    label->setStyle({.fontName = "FZLanTingKanHei-R-GBK", .fontSize = 15, .color = Color::hex(0x333333)});
    page->view()->addSubview(label);
    return page;
}

}  // namespace

GalleryPage navigationPage() {
    return {"navigation", [](Window& window, GalleryContext& context) {
                // The bars keep to the screen's safe area, clear of a notch, a cutout and the home
                // indicator.
                const Rect bounds = safeArea(context, window);
                auto tabs = std::make_shared<TabBarController>(&context.images);
                tabs->setTintColor(Color::hex(0x4988FD));
                auto home = textPage("我的", "个人中心", bounds.size.width);
                auto nav = std::make_shared<NavigationController>(home);
                nav->setTabBarItem(tabItem("我的", 0));
                tabs->addChild(nav);
                size_t index = 1;
                for (const char* title : {"福利", "任务", "攻略", "客服"}) {
                    auto tab = std::make_shared<NavigationController>(textPage(title, "", bounds.size.width));
                    tab->setTabBarItem(tabItem(title, index++));
                    tabs->addChild(tab);
                }
                tabs->view()->setFrame(bounds);
                window.addSubview(tabs->view());
                tabs->layoutView();
                // A pushed page: the bar shows its title and the way back.
                nav->pushViewController(
                    textPage("礼包详情", "推送的页面：导航栏显示标题和返回按钮。", bounds.size.width), false);
                nav->layoutView();

                // A card presented over everything, the pages still visible around it.
                auto modal = std::make_shared<ViewController>();
                modal->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
                modal->view()->setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
                auto card = makeView<View>({0, 0, 260, 150});
                card->setCenter({bounds.minX() + bounds.size.width / 2, bounds.minY() + bounds.size.height / 2 + 20});
                card->setBackgroundColor(Color::white());
                card->setCornerRadius(12);
                auto heading = makeView<Label>({0, 18, 260, 28});
                heading->setText("实名认证");
                heading->setStyle({.fontName = "FZLanTingHeiS-H-GB", .fontSize = 18, .color = Color::hex(0x222222),
                                   .alignment = TextAlignment::Center});
                auto ok = makeView<Button>({70, 90, 120, 40});
                ok->setTitle("确定");
                ok->setBackgroundColor(Color::hex(0x6137E7));
                ok->setCornerRadius(20);
                card->addSubview(heading);
                card->addSubview(ok);
                modal->view()->addSubview(card);
                tabs->present(modal, false);
            }};
}

}  // namespace gallery
