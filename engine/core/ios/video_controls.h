// The full-screen video's own controls in the player's root window: while a video controller is
// presented, a clear cover over the whole window keeps touches from the game under the video and
// holds the close button (top left) and the pause and play button (bottom centre), titled in the
// user's language. Main thread only.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class VideoControls {
public:
    // A title by its key ("Close", "Play", "Pause"); empty: the key itself.
    using Localize = std::function<std::string(std::string_view key)>;

    // `fonts` (may be null: the buttons keep a fixed size) fits the buttons to their titles.
    VideoControls(platform::FontLibrary* fonts, Localize localize);

    // The cover; its owner keeps it above the window's other views. Hidden while no video shows.
    const std::shared_ptr<platform::ui::View>& view() const { return cover_; }
    // Brings the controls in step with the top presented video controller, setting only what
    // differs: framed to `bounds` and titled by its playing state while one is presented, hidden
    // while none is. Answers whether they show.
    bool sync(const platform::ui::Rect& bounds);

private:
    std::shared_ptr<platform::ui::Button> makeButton(std::string id);
    std::string title(std::string_view key) const;
    void setTitle(platform::ui::Button& button, std::string_view key);

    platform::FontLibrary* fonts_;
    Localize localize_;
    std::shared_ptr<platform::ui::View> cover_;
    std::shared_ptr<platform::ui::Button> close_;
    std::shared_ptr<platform::ui::Button> playPause_;
    platform::ui::Rect bounds_;
};

}  // namespace larch
