// The payment pages' labels: the system font at a size and colour, with an accessibility id.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/label.h"

#include <memory>

namespace hv {

std::shared_ptr<platform::ui::Label> payLabel(platform::ui::AppServices& services, platform::ui::Rect frame,
                                              const char* id, double size, platform::ui::Color color);

}  // namespace hv
