// Text measured through the toolkit's one layout routine; picture sizes through its header reader.
#include "sdk/gx/core/view_measures.h"

#include "platform/foundation/value_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>
#include <limits>
#include <string>

namespace gx {

namespace ui = platform::ui;

// Answers layout questions for the views: whether the screen has a bottom inset, how large a
// picture is and how much room text takes. imageSizeWithURL reads files directly, but for web
// addresses it starts a transfer whose PictureHead gathers the first bytes on the session's side
// while the caller waits for completion or a deadline. The text functions all end in measureText,
// with heightForFont going through sizeForFont.
bool isBangsScreen(const ui::Application& app, std::string_view systemVersion) {
    const nlohmann::json version = std::string(systemVersion);
    if (platform::integerOfValue(&version) < 11) return false;
    const auto windows = app.allWindows();
    return !windows.empty() && app.windows().safeInsets(*windows.front()).bottom > 0;
}

namespace {

// Collects the head of a picture's body for the caller waiting on it.
class PictureHead : public platform::UrlTaskDelegate {
public:
    // Statuses 200 to 299 are accepted; a 404 page, for example, is refused before its body could
    // be taken for picture data.
    bool onResponse(long status, std::span<const std::pair<std::string, std::string>>, int64_t) override {
        return status >= 200 && status < 300;
    }
    bool onData(std::span<const uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        // Cannot wrap below zero, because each insert is cut to the room left. With 10 bytes of
        // room and a chunk of 4096, 10 are copied and the transfer is told to stop.
        const size_t room = ui::kImageSizeReadBytes - head_.size();
        head_.insert(head_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
        // Enough is read: the transfer ends here.
        return head_.size() < ui::kImageSizeReadBytes;
    }
    // The error is not looked at: however the transfer ended, the waiter wakes and gets what was
    // collected.
    void onComplete(platform::UrlTaskError, std::string_view) override {
        std::lock_guard lock(mutex_);
        done_ = true;
        ended_.notify_all();
    }
    // The bytes read once the transfer has ended; none when it has not by the deadline.
    std::optional<std::vector<uint8_t>> wait(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        // The predicate covers a transfer that finished before the wait began, as well as spurious
        // wake-ups.
        if (!ended_.wait_until(lock, deadline, [this] { return done_; })) return std::nullopt;
        return head_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<uint8_t> head_;
    bool done_ = false;
};

}  // namespace

ui::PixelSize imageSizeWithURL(platform::UrlSession& session, std::string_view address, double timeoutSeconds) {
    static constexpr std::string_view kFileScheme = "file://";
    if (address.starts_with("http://") || address.starts_with("https://")) {
        // A timeout of 0 becomes 0.1 seconds and one of 1000 becomes 600, so the wait is always
        // bounded.
        const double timeout = std::clamp(timeoutSeconds, 0.1, 600.0);
        // The steady clock keeps the deadline fixed when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
        // Shared ownership lets the collector outlive this call when the wait times out.
        auto head = std::make_shared<PictureHead>();
        const platform::UrlSession::TaskId task =
            session.start(platform::UrlRequest{.url = std::string(address), .timeoutSeconds = timeout}, head);
        // No task was started, so waiting would only use up the timeout.
        if (task == 0) return {};
        const std::optional<std::vector<uint8_t>> bytes = head->wait(deadline);
        if (!bytes) {
            session.cancel(task);
            return {};
        }
        return ui::imagePixelSize(*bytes).value_or(ui::PixelSize{});
    }
    if (address.starts_with(kFileScheme)) address.remove_prefix(kFileScheme.size());
    else if (address.find("://") != std::string_view::npos || address.empty()) return {};
    return ui::imagePixelSizeOfFile(std::string(address)).value_or(ui::PixelSize{});
}

ui::Size sizeForFont(platform::FontLibrary& fonts, std::string_view text, const std::optional<ui::TextStyle>& font,
                     ui::Size box, ui::LineBreakMode mode) {
    const ui::TextStyle style = font.value_or(ui::TextStyle{.fontSize = 12});
    // An infinite or float-maximum height becomes 0, the text box's value for no height limit;
    // heightForFont relies on this.
    const double height = std::isfinite(box.height) && box.height < std::numeric_limits<float>::max() ? box.height : 0;
    return ui::measureText(fonts, ui::AttributedString(text), style, ui::TextBox{box.width, height, 0, true, mode});
}

double heightForFont(platform::FontLibrary& fonts, std::string_view text, const std::optional<ui::TextStyle>& font,
                     double width) {
    return sizeForFont(fonts, text, font, {width, std::numeric_limits<float>::max()}).height;
}

ui::Size sizeWithString(platform::FontLibrary& fonts, std::string_view text, const ui::TextStyle& font) {
    return ui::measureText(fonts, text, font, {});
}

}  // namespace gx
