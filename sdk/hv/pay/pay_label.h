// The payment pages' labels: the system font at a size and colour, with an accessibility id.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace hv {

std::shared_ptr<platform::ui::Label> payLabel(platform::ui::AppServices& services, platform::ui::Rect frame,
                                              std::string id, double size, platform::ui::Color color);

}  // namespace hv
