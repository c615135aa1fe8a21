// The emoji keyboard the comment bar puts in place of the system keyboard: pages of emoji keys
// (the set's 37 in order), a delete key on each page, a page indicator and a send key. The toolkit
// draws no input views, so the bar places this view at the keyboard's frame. Main thread only.
#pragma once

#include "sdk/hv/community/emoji_set.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace hv {

class HVStickerKeyboard : public platform::ui::View {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;
    // Emoji keys on a page; the last place holds the delete key.
    static constexpr int kPerPage = kColumns * kRows - 1;
    static constexpr double kHeight = 216;

    explicit HVStickerKeyboard(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVStickerKeyboard"; }

    // The keyboard's own preferred height: its keys' and, as a system keyboard grows, the strip
    // over the screen's home indicator.
    double preferredHeight() const;
    int pageCount() const;
    int currentPage() const;

    // The delegate's three events.
    std::function<void(const HVEmoji&)> didTapEmoji;
    std::function<void()> didTapDelete;
    std::function<void()> didTapSend;

    // The emoji keys in order, the delete keys (one a page) and the send key.
    const std::vector<std::shared_ptr<platform::ui::Button>>& emojiKeys() const { return emojiKeys_; }
    platform::ui::Button& deleteKey(int page) { return *deleteKeys_.at(static_cast<size_t>(page)); }
    platform::ui::Button& sendKey() { return *sendKey_; }
    platform::ui::ScrollView& pages() { return *pages_; }

    void layoutSubviews() override;
    void describe(nlohmann::json& out) const override;

private:
    platform::ui::AppServices& services_;
    // The keyboard's own copy of the set.
    std::vector<HVEmoji> emojis_;
    std::shared_ptr<platform::ui::ScrollView> pages_;
    std::vector<std::shared_ptr<platform::ui::Button>> emojiKeys_;
    std::vector<std::shared_ptr<platform::ui::Button>> deleteKeys_;
    std::vector<std::shared_ptr<platform::ui::View>> dots_;
    std::shared_ptr<platform::ui::Button> sendKey_;
};

}  // namespace hv
