// DUZaderuzUdez: a ready-made loading screen (the "Launcher" picture, a bar and a "Loading" text)
// built over a container frame and shown wherever its owner puts `bgView`. Not used by the shell's
// start-up. Main thread only.
#pragma once

#include "platform/foundation/localized_strings.h"
#include "platform/ui/image_library.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace app {

class DUZaderuzUdez {
public:
    // Builds the views without showing them. `systemFont`: the family the app's system font is
    // drawn in.
    DUZaderuzUdez(const platform::ui::Rect& containerFrame, platform::ui::ImageLibrary& images,
                  const platform::LocalizedStrings& strings, std::string systemFont);

    const std::shared_ptr<platform::ui::View>& bgView() const { return bgView_; }
    const std::shared_ptr<platform::ui::ProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<platform::ui::TextView>& textView() const { return textView_; }

private:
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::ProgressView> progressView_;
    std::shared_ptr<platform::ui::TextView> textView_;
};

}  // namespace app
