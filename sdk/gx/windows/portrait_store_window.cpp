// The portrait store window.
#include "sdk/gx/windows/portrait_store_window.h"

#include "sdk/gx/pages/portrait_base_page_cell.h"
#include "sdk/gx/windows/portrait_gifts_window.h"

#include <algorithm>
#include <variant>

namespace gx {
namespace {

constexpr const char* kPorStorePrefix = "gx.porstore";

std::string porStoreId(std::string_view part) { return std::string(kPorStorePrefix) + "." + std::string(part); }

// The main panel. The content row it holds runs 18 below its art, and the daily gift at the row's
// foot hangs over that edge: the panel takes touches wherever one of its parts lies.
class StorePanel final : public platform::ui::ImageView {
public:
    bool pointInside(platform::ui::Point p) const override {
        if (bounds().contains(p)) return true;
        const auto& parts = subviews();
        return std::any_of(parts.begin(), parts.end(),
                           [p](const auto& part) { return !part->hidden() && part->frame().contains(p); });
    }
};

}  // namespace

GXPorPropsMallView::GXPorPropsMallView(GiftWindowServices services, PortraitStorePageTable pages)
    : GiftWindowBase(MallMenuType::Store, false, std::move(services)) {
    setAccessibilityId(kPorStorePrefix);
    propsMenuVC_ = std::make_unique<GXPorMallMenuView>(services_.page.kit, services_.page.client, kPorStorePrefix);
    dataVC_ = std::make_unique<GXPorMallContentController>(services_.page, std::move(pages), porStoreId("content"));
    drawIt();
}

void GXPorPropsMallView::drawIt() {
    auto& images = services_.page.kit.images;
    setFrame(designBox(services_.page.kit.screen(), false));

    mainBg_ = platform::ui::makeView<StorePanel>({0, P(42), P(375), P(545)});
    mainBg_->setImage(images, portraitArt("bgcon_supermall"));
    mainBg_->setUserInteractionEnabled(true);
    mainBg_->setAccessibilityId(porStoreId("background"));
    addSubview(mainBg_);

    titleBg_ = platform::ui::makeView<platform::ui::ImageView>({0, P(12), P(215), P(86)});
    titleBg_->setImage(images, portraitArt("por_shoptitlebg"));
    titleBg_->setAccessibilityId(porStoreId("title"));
    mainBg_->addSubview(titleBg_);

    dataVC_->tableView()->setFrame({0, P(118), P(375), P(445)});
    mainBg_->addSubview(dataVC_->tableView());
    propsMenuVC_->collectionView()->setFrame({P(36), P(77), P(309), P(41)});
    mainBg_->addSubview(propsMenuVC_->collectionView());

    // The rule text sits clear of the title plate's edge, beside it and above the tab strip, where
    // its lines neither touch the plate nor run into the tabs; on a screen the window fills it ends
    // short of the account's floating button, docked half see-through on the right edge.
    topTipLabel_ = platform::ui::makeView<platform::ui::Label>({P(225), P(12), P(113), P(63)});
    topTipLabel_->setNumberOfLines(0);
    topTipLabel_->setFont("FZLanTingHeiS-H-GB", P(8));
    topTipLabel_->setTextColor(platform::ui::Color::rgb(218, 214, 211));
    topTipLabel_->setAlignment(platform::ui::TextAlignment::Left);
    topTipLabel_->setAccessibilityId(porStoreId("rule"));
    mainBg_->addSubview(topTipLabel_);

    closeButton_ = platform::ui::makeView<platform::ui::Button>({0, P(601), P(66), P(66)});
    closeButton_->setBackgroundImage(images, portraitArt("main_hallclose"));
    closeButton_->setAccessibilityId(porStoreId("close"));
    addSubview(closeButton_);

    sdkVersion_ = std::make_shared<platform::ui::Label>();
    sdkVersion_->setFont("FZCuYuan-M03S", P(12));
    sdkVersion_->setTextColor(platform::ui::Color::white());
    sdkVersion_->setAlignment(platform::ui::TextAlignment::Right);
    sdkVersion_->setText(std::string("V") + kSdkVersion);
    sdkVersion_->setAccessibilityId(porStoreId("version"));
}

void GXPorPropsMallView::showWithIndex(platform::ui::View& host, std::size_t position) {
    if (shown() || closed()) return;
    // The blocks hold the window weakly; the window holds its parts.
    const std::weak_ptr<View> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<GXPorPropsMallView>(weak.lock()); };
    wireClose(*closeButton_);
    propsMenuVC_->setCellMenuSelectedBlock([self](const MenuItemRef& item, int row) {
        if (const auto window = self()) window->menuSelected(item, row);
    });
    dataVC_->setEventHandlerBlock([self](int type, const nlohmann::json& data, const std::string& menuId) {
        if (const auto window = self()) window->handleSubviewEvenType(type, data, menuId);
    });

    setFrame(designBox(services_.page.kit.screen(), false));
    sdkVersion_->setFrame({bounds().size.width - P(70), bounds().size.height - P(15), P(60), P(15)});
    addSubview(sdkVersion_);
    present(host, kPorStorePrefix);

    dataVC_->setUserInfo(userInfo());
    propsMenuVC_->setUserInfo(userInfo());
    // The bug prompt's position 1 may name a tab the list lacks: the first tab opens then.
    opening_ = openingIndex(position);
    setIndex(opening_);
    // The strip selects the opening tab on the next turn and loads it again then.
    bindMenu(menuList(), static_cast<int>(opening_));
    loadDataSourcesWithItem(openingItem(), 0);
    observePayments();
}

void GXPorPropsMallView::bindMenu(const std::vector<MenuItemRef>& items, int row) {
    propsMenuVC_->bindMeniWithArray(items, row);
}

void GXPorPropsMallView::bindViewWithItem(const MenuItemRef& item, int) {
    const std::int64_t menu = menuClassOf(item->menu_id);
    if (menu >= 11 && menu <= 15) {
        // A model without a rule shows an empty title text.
        std::string rule;
        if (const auto model = viewModel_.mDict().find(item->menu_id); model != viewModel_.mDict().end())
            rule = std::visit([](const auto& m) { return m.rule_1; }, model->second);
        topTipLabel_->setAttributedText(ruleParagraphText(rule));
    }
    titleBg_->setImage(services_.page.kit.images,
                       portraitArt(menu == 14 ? "por_tqtitlebg" : menu == 15 ? "por_bugtitlebg" : "por_shoptitlebg"));
    dataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), 0);
    lastMenu_ = item;
}

}  // namespace gx
