// The looks of the SDK forms' titles and buttons (login pages, password reset, phone binding, real
// name): on the forms' white cards every title has a colour that reads, and states show in pictures.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace hv {

inline constexpr const char* kFormAccent = "#6137E7";
inline constexpr const char* kFormGrey = "#999999";

// What the form is, in dark bold type along its top.
std::shared_ptr<platform::ui::Label> formTitle(platform::ui::AppServices& services, std::string id, std::string text,
                                               const platform::ui::Rect& frame);
// The form's action: a white title on the accent, rounded.
std::shared_ptr<platform::ui::Button> formActionButton(std::string id, std::string title, const platform::ui::Rect& frame);
// A link or secondary action: the title in the accent.
std::shared_ptr<platform::ui::Button> formLinkButton(std::string id, std::string title, const platform::ui::Rect& frame);
// "×" in grey inside a grey ring.
std::shared_ptr<platform::ui::Button> formCloseButton(std::string id, const platform::ui::Rect& frame);
// The eye beside a password: shut while the password is hidden, open while it shows (selected).
std::shared_ptr<platform::ui::Button> passwordEyeButton(platform::ui::AppServices& services, std::string id,
                                                        const platform::ui::Rect& frame);
// A check box with its text in grey: the box is ticked while the button is selected.
std::shared_ptr<platform::ui::Button> checkBoxButton(platform::ui::AppServices& services, std::string id, std::string title,
                                                     const platform::ui::Rect& frame);

}  // namespace hv
