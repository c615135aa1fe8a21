// The views that show a comment record: HVPingCell (a row of the comments list, with the like
// button, the reward ribbon and a card), HVPingTwoHead (the detail page's header: like button
// and ribbon, no card) and HVPingTwoCell (a reply: neither). They share one face that fills the
// avatar, name, time, content and the VIP and payer badges. Main thread only.
#pragma once

#include "sdk/hv/community/comment_model.h"

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>

namespace hv {

// The subviews of a comment and how they are filled; `withLike` adds the like button with its
// count and icon and the reward ribbon.
class CommentFace {
public:
    static constexpr double kBadgeX = 66;
    static constexpr double kContentTop = 84;
    static constexpr double kContentFont = 13;
    // A face at least this wide (held landscape) puts the date beside the badges, a row higher,
    // so that a comment needs less of the little height its list has there.
    static constexpr double kWideFace = 480;
    // Where the content starts in a face of the width.
    static double contentTop(double width) { return width >= kWideFace ? 62 : kContentTop; }

    CommentFace(AccountListContext& context, platform::ui::View& parent, bool withLike, std::string idPrefix);

    void fill(const HVPingModel& model);
    // The subviews placed in the parent's width; answers the height the comment needs.
    double layout(double width);
    double fittingHeight(double width) const;
    // Shows a like taken: the button off, the count and the liked icon.
    void showLiked(const HVPingModel& model);

    std::shared_ptr<platform::ui::ImageView> iconView, vipPic, payPic;
    std::shared_ptr<platform::ui::Label> nameL, timeL, showL;
    // The payer badge's left offset from the VIP badge's place: 5 alone, 60 beside it.
    double payPicLeft = 5;
    // With the like.
    std::shared_ptr<platform::ui::Button> goodBtn;
    std::shared_ptr<platform::ui::Label> numberL;
    std::shared_ptr<platform::ui::ImageView> goodIcon;
    std::shared_ptr<platform::ui::View> goldView;
    std::shared_ptr<platform::ui::Label> goldL;
    std::shared_ptr<platform::ui::ImageView> goldPicView;

private:
    AccountListContext& context_;
    platform::ui::View& parent_;
};

// A record's id and like state for tree dumps.
void describeComment(const HVPingModel* model, nlohmann::json& out);

// The like request for the record; `liked` runs when the server took it. Nothing happens and
// nothing shows on a refusal or a failure.
void likeComment(AccountListContext& context, const std::shared_ptr<HVPingModel>& model,
                 std::function<void()> liked);
// The title-level page (also the payer badge's tap), pushed on the navigation stack of `from`.
void openTitleLevelPage(AccountListContext& context, platform::ui::ViewController* from);
// The navigation stack a page is in, also as a page of a container.
platform::ui::NavigationController* stackOf(platform::ui::ViewController* page);

class HVPingCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVPingCell";
    explicit HVPingCell(AccountListContext context);
    std::string_view kind() const override { return "HVPingCell"; }

    void setModel(std::shared_ptr<HVPingModel> model);
    void setMyVC(std::weak_ptr<platform::ui::ViewController> page) { myVC_ = std::move(page); }
    const std::shared_ptr<HVPingModel>& model() const { return model_; }
    CommentFace& face() { return *face_; }
    platform::ui::View& bgView() { return *bgView_; }
    void doGoodBtnClick();
    // The like request ended; `taken` when the server took it for the record shown.
    void likeEnded(bool taken);
    void goToWebVc();

    void layoutSubviews() override;
    double fittingHeight(double width) const override;
    void describe(nlohmann::json& out) const override;

private:
    AccountListContext context_;
    std::shared_ptr<platform::ui::View> bgView_;
    std::unique_ptr<CommentFace> face_;
    std::shared_ptr<HVPingModel> model_;
    std::weak_ptr<platform::ui::ViewController> myVC_;
    bool liking_ = false;
};

class HVPingTwoHead : public platform::ui::View {
public:
    explicit HVPingTwoHead(AccountListContext context);
    std::string_view kind() const override { return "HVPingTwoHead"; }

    void setModel(std::shared_ptr<HVPingModel> model);
    void setMyVC(std::weak_ptr<platform::ui::ViewController> page) { myVC_ = std::move(page); }
    const std::shared_ptr<HVPingModel>& model() const { return model_; }
    CommentFace& face() { return *face_; }
    void doGoodBtnClick();
    // The like request ended; `taken` when the server took it for the record shown.
    void likeEnded(bool taken);
    void goToWebVc();
    void layoutSubviews() override;
    void describe(nlohmann::json& out) const override;

private:
    AccountListContext context_;
    std::unique_ptr<CommentFace> face_;
    std::shared_ptr<HVPingModel> model_;
    std::weak_ptr<platform::ui::ViewController> myVC_;
    bool liking_ = false;
};

class HVPingTwoCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVPingTwoCell";
    explicit HVPingTwoCell(AccountListContext context);
    std::string_view kind() const override { return "HVPingTwoCell"; }

    void setModel(std::shared_ptr<HVPingModel> model);
    void setMyVC(std::weak_ptr<platform::ui::ViewController> page) { myVC_ = std::move(page); }
    CommentFace& face() { return *face_; }
    void goToWebVc();

    void layoutSubviews() override;
    double fittingHeight(double width) const override;

private:
    AccountListContext context_;
    std::unique_ptr<CommentFace> face_;
    std::shared_ptr<HVPingModel> model_;
    std::weak_ptr<platform::ui::ViewController> myVC_;
};

}  // namespace hv
