// What the props-mall pop-ups share: the design scale of the orientation they were made in, a
// cover over the host window with no action, and a dismissal that removes the cover, the pop-up's
// button and the pop-up on the main loop's next turn.
#pragma once

#include "platform/runloop/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>

namespace gx {

class BootPopView : public platform::ui::View {
public:
    // Any thread: the removal always waits for the main loop.
    void dissmiss();

protected:
    // `loop` outlives the pop-up; `idPrefix` names the pop-up and its parts for tests.
    BootPopView(platform::RunLoop& loop, const platform::ui::Screen& screen, std::string idPrefix);

    bool landscape() const;
    // The orientation's rule, and each rule by name where a layout mixes them.
    double S(double x) const;
    double L(double x) const;
    double P(double x) const;
    // Adds the cover over the whole host.
    void addCover(platform::ui::View& host);
    // Sets the frame's size and puts its centre on the host's centre.
    void centreOn(const platform::ui::View& host, double width, double height);
    // Sets the frame at `top` with its size, centred across the host.
    void centreAcross(const platform::ui::View& host, double top, double width, double height);
    // The button that `dissmiss` removes with the pop-up.
    void setLeaveButton(std::shared_ptr<platform::ui::Button> button) { leaveButton_ = std::move(button); }
    const std::string& idPrefix() const { return idPrefix_; }
    platform::RunLoop& loop() const { return loop_; }

private:
    platform::RunLoop& loop_;
    platform::ui::Screen screen_;
    std::string idPrefix_;
    std::shared_ptr<platform::ui::View> coverView_;
    std::shared_ptr<platform::ui::Button> leaveButton_;
};

}  // namespace gx
