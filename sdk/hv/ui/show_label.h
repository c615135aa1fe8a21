// HVShowLabel: a label that shows the first line of its text and reports how many lines and how
// much height the whole text needs at a chosen width, for pages that expand it on a tap.
#pragma once

#include "platform/ui/label.h"
#include "platform/text/text.h"

#include <cstdint>
#include <string>

namespace hv {

class HVShowLabel : public platform::ui::Label {
public:
    HVShowLabel() { setNumberOfLines(0); }
    std::string_view kind() const override { return "HVShowLabel"; }

    // The frame; its origin and width are kept for the text's one-line frame, lines unlimited.
    void place(const platform::ui::Rect& frame);
    // The width the text is measured at; set before the text.
    double w = 0;
    // Sets the text, shows its first line and measures rows and maxHeight at width w.
    void setShownText(std::string text, platform::FontLibrary& fonts);

    std::int32_t rows() const { return rows_; }
    std::int32_t maxHeight() const { return maxHeight_; }
    // The text's height at width w, as measured.
    double measuredHeight() const { return height_; }

    void describe(nlohmann::json& out) const override;

private:
    double x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t maxHeight_ = 0;
};

}  // namespace hv
