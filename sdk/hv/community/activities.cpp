// The activities page: its paged list, the empty-list note and the rows' web pages.
#include "sdk/hv/community/activities.h"

#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/web/sdk_web_page.h"
#include "sdk/hv/ui/card_shadow.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"

namespace hv {

namespace ui = platform::ui;

HVActivityCell::HVActivityCell(ui::AppServices& services) : TableViewCell(kReuseId), services_(services) {
    setAccessibilityId("hv.activity.row");
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    // A tap on the card selects the row.
    bgView_ = ui::makeView<ui::PassThroughView>(ui::Rect{{15, 8}, {345, 232}});
    bgView_->setAccessibilityId("hv.activity.row.card");
    bgView_->setBackgroundColor(ui::Color::white());
    content.addSubview(bgView_);
    picView_ = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, {345, 160}});
    picView_->setAccessibilityId("hv.activity.row.picture");
    picView_->setClipsToBounds(true);
    bgView_->addSubview(picView_);
    tagL_ = addLabel(*bgView_, {{12, 172}, {44, 20}}, 12, ui::Color::white(), "hv.activity.row.tag");
    tagL_->setAlignment(ui::TextAlignment::Center);
    tagL_->setCornerRadius(4);
    tagL_->setClipsToBounds(true);
    nameL_ = addLabel(*bgView_, {{64, 172}, {269, 20}}, 15, colorWithHexString("#333333"), "hv.activity.row.title");
    timeL_ = addLabel(*bgView_, {{12, 202}, {321, 18}}, 12, colorWithHexString("#999999"), "hv.activity.row.time");
}

void HVActivityCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = std::max(0.0, bounds().size.width - 30);
    bgView_->setFrame({{15, 8}, {width, 232}});
    picView_->setFrame({{0, 0}, {width, 160}});
    nameL_->setFrame({{64, 172}, {std::max(0.0, width - 76), 20}});
    timeL_->setFrame({{12, 202}, {std::max(0.0, width - 24), 18}});
    setShadowWithRadius(*bgView_, 10);
}

double HVActivityCell::fittingHeight(double) const { return 8 + 232 + 8; }

void HVActivityCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["openurl"] = shownText(member(dic_, "openurl"));
}

void HVActivityCell::setDic(nlohmann::json dic) {
    dic_ = std::move(dic);
    tagL_->setText(shownText(member(dic_, "flag")));
    tagL_->setBackgroundColor(colorWithHexString(shownText(member(dic_, "flag_color"))));
    nameL_->setText(shownText(member(dic_, "post_title")));
    timeL_->setText("发布时间：" + textOf(member(dic_, "post_date")));
    services_.remoteImages().setImageWithURL(*picView_, shownText(member(dic_, "pic1")), "");
}

void HVActivityVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    ui::AppServices& services = context().services;
    tableView().registerCell(HVActivityCell::kReuseId,
                             [&services](const std::string&) { return std::make_shared<HVActivityCell>(services); });
    tableView().setRowHeight(ui::TableView::kAutomaticDimension);
    tableView().setBackgroundColor(ui::Color::clear());
    tableView().delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) { didSelectRow(path.row); };
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
}

void HVActivityVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    tableView().setFrame({{0, 0}, size});
    tempView().setCenter(tableView().center());
}

ui::View& HVActivityVC::tempView() {
    if (tempView_) return *tempView_;
    tempView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {200, 120}});
    tempView_->setAccessibilityId("hv.activity.empty");
    tempView_->setBackgroundColor(ui::Color::clear());
    auto picture = ui::makeView<ui::ImageView>(ui::Rect{{40, 0}, {120, 95}});
    picture->setAccessibilityId("hv.activity.empty.picture");
    picture->setImage(context().services.images(), sdkImageName(context().services, "hv_tab_noPic.png"));
    tempView_->addSubview(picture);
    auto label = addLabel(*tempView_, {{0, 100}, {200, 20}}, 14, darkGray(), "hv.activity.empty.text");
    label->setAlignment(ui::TextAlignment::Center);
    label->setText(kEmptyText);
    return *tempView_;
}

void HVActivityVC::load(bool isHeader) {
    Params params = accountParams();
    params.setValue("type", "ios");
    auto weak = weak_from_this();
    loadListPage(
        path::kActivities, std::move(params), isHeader,
        [](const nlohmann::json& reply, bool) -> std::optional<ListReply> {
            return ListReply{member(reply, "lists"), member(reply, "now_page"), member(reply, "total_page")};
        },
        [weak, isHeader] {
            auto self = std::static_pointer_cast<HVActivityVC>(weak.lock());
            if (!self || !isHeader) return;
            if (!self->dataSource.empty()) {
                self->tempView().removeFromSuperview();
                return;
            }
            self->view()->addSubview(std::static_pointer_cast<ui::View>(self->tempView().shared_from_this()));
            self->tempView().setCenter(self->tableView().center());
        });
}

std::shared_ptr<ui::TableViewCell> HVActivityVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVActivityCell>(tableView().dequeueReusableCell(HVActivityCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    if (row < dataSource.size()) cell->setDic(dataSource[row]);
    return cell;
}

void HVActivityVC::didSelectRow(int row) {
    if (row < 0 || static_cast<size_t>(row) >= dataSource.size()) return;
    AccountListContext& c = context();
    auto web = std::make_shared<HVSuWebVC>(WebPageContext{c.services, c.vale, c.boxAppScheme, c.button, c.log});
    web->name = "";
    web->url = shownText(member(dataSource[static_cast<size_t>(row)], "openurl"));
    web->isShowSuperVc = true;
    if (auto* nav = navigationController()) nav->pushViewController(web, true);
}

}  // namespace hv
