// The bases of the SDK's pages in navigation stacks: HVBaseVC (the login, cashier and web payment
// pages: a title label, a title view with an icon, a back item that pops or dismisses, return key
// closes the keyboard), HVNavigationController (the login window's and user-centre tabs' stacks:
// styled bar, a back button on pushed pages) and HVBaseNav (the cashier's stack: the top page
// decides rotation). Main thread only.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_input_view.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>

namespace hv {

// The part of a page's bounds below its navigation bar, which lies over the page's top while shown
// (the whole height outside a stack or with the bar hidden), and between a cutout's side strips.
platform::ui::Rect boundsBelowNavigationBar(platform::ui::ViewController& page);

class HVBaseVC : public platform::ui::ViewController {
public:
    static constexpr int kTitleViewTag = 10001;

    explicit HVBaseVC(platform::ui::AppServices& services) : services_(services) {}
    std::string_view kind() const override { return "HVBaseVC"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Shows the text in the title label as the navigation item's title view; the controller's own
    // title stays as it was.
    void setTitle(std::string title) override;
    void hiddenNavBar(bool hidden);
    // A 120 x 30 view (tag 10001) with the icon left of the title, centred on the bar.
    void SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<const platform::ui::Image> image);
    void createLeftItem();
    void hiddenLeftBtn();
    // Leaves the page: the root page of a stack dismisses the whole stack, others pop.
    virtual void popAction();
    // Wires a field of the page: the return key closes the keyboard and inserts nothing.
    void adoptTextField(platform::ui::TextInputView& field);
    // A touch on the page's background ends editing.
    void endEditing();

    platform::ui::Label* titlelable() const { return titlelable_.get(); }

protected:
    platform::ui::AppServices& services_;

private:
    std::shared_ptr<platform::ui::Label> titlelable_;
};

class HVNavigationController : public platform::ui::NavigationController {
public:
    HVNavigationController(platform::ui::AppServices& services, std::shared_ptr<platform::ui::ViewController> root);
    std::string_view kind() const override { return "HVNavigationController"; }

    void viewDidLoad() override;
    // Pages after the first get the SDK back button and hide the tab bar.
    void pushViewController(std::shared_ptr<platform::ui::ViewController> controller, bool animated) override;
    void addbackBtn(platform::ui::ViewController& page);
    void backBtnClick();

private:
    platform::ui::AppServices& services_;
};

class HVBaseNav : public platform::ui::NavigationController {
public:
    explicit HVBaseNav(std::shared_ptr<platform::ui::ViewController> root);
    std::string_view kind() const override { return "HVBaseNav"; }

    void viewDidLoad() override;
    // The top page's answers.
    bool shouldAutorotate() const override;
    unsigned supportedOrientations() const override;
};

}  // namespace hv
