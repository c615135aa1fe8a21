// HVProgressDP: a ring of nine grey dots that pulse one after the other, with an optional title
// whose trailing dots cycle. Main thread only; the views hold no strong reference to the ring once
// dismissed, so a later show shows nothing.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/ui/app_services.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace hv {

class HVProgressDP : public platform::ui::View {
public:
    static constexpr int kDots = 9;
    static constexpr double kDotSide = 13;
    static constexpr double kPulseSeconds = 0.7;
    static constexpr double kTitleTickSeconds = 0.2;

    HVProgressDP(platform::ui::AppServices& services, const platform::ui::Rect& frame);
    ~HVProgressDP() override;
    std::string_view kind() const override { return "HVProgressDP"; }

    // Starts the dots pulsing.
    void show();
    // Stores the title, starts the dots and shows "<title>..." under the ring, cycling the dots.
    void showWithTitle(std::string title);
    // Stops the dots and takes the ring out; removes the label and stops its timer.
    void dismiss();

    const std::string& title() const { return title_; }
    // Null before showWithTitle and after dismiss.
    platform::ui::Label* label() const { return label_.lock().get(); }
    // The ring's view, null after dismiss.
    platform::ui::View* ring() const { return ring_.lock().get(); }

    void describe(nlohmann::json& out) const override;

private:
    void changeLable();

    platform::ui::AppServices& services_;
    std::string title_;
    std::weak_ptr<platform::ui::View> ring_;
    std::weak_ptr<platform::ui::Label> label_;
    std::unique_ptr<platform::Timer> timer_;
};

}  // namespace hv
