// The system-font measurer over platform/text: each line measured as one run, wider lines counted
// as wrapped onto as many lines as the width needs; no font, no size.
#include "engine/core/ios/text_measurer.h"

#include "platform/text/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace larch {
namespace {

class SystemFontMeasurer final : public ViewTextMeasurer {
public:
    ui::Size measure(std::string_view text, float fontSize, float maxWidth) const override {
        const platform::TextFont* font = fontOfSize(fontSize);
        if (!font) return {};
        const float lineHeight = font->ascent() + font->descent();
        ui::Size size;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const float width = font->measure(text.substr(start, end - start));
            float lines = 1;
            if (maxWidth > 0 && width > maxWidth) lines = std::ceil(width / maxWidth);
            size.width = std::max<double>(size.width, maxWidth > 0 ? std::min(width, maxWidth) : width);
            size.height += lines * lineHeight;
            start = end + 1;
        }
        return size;
    }

private:
    const platform::TextFont* fontOfSize(float size) const {
        std::lock_guard<std::mutex> guard(lock_);
        // Made at the first measure: most players never show a board or a console button.
        if (!library_ && !failed_) {
            library_ = platform::FontLibrary::create();
            failed_ = !library_;
        }
        if (!library_) return nullptr;
        auto found = fonts_.find(size);
        if (found == fonts_.end()) {
            platform::FontRequest request;
            // The system font's family, which covers Chinese lines as well as Latin ones.
            request.family = "PingFang SC";
            request.size = size;
            found = fonts_.emplace(size, library_->font(request)).first;
        }
        return found->second.get();
    }

    mutable std::mutex lock_;
    mutable std::unique_ptr<platform::FontLibrary> library_;
    mutable bool failed_ = false;
    mutable std::map<float, std::unique_ptr<platform::TextFont>> fonts_;
};

}  // namespace

std::shared_ptr<const ViewTextMeasurer> makeSystemFontMeasurer() { return std::make_shared<SystemFontMeasurer>(); }

}  // namespace larch
