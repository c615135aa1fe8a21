// The FPS board's log panel: recent lines coloured by type, shown under the rates while they fit
// and dropped after a number of ticks of the log clock (one tick per second of frame time).
#pragma once

#include "engine/core/ios/view_model.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

namespace larch {

class ViewTextMeasurer;

// Type 1 yellow, 2 red, anything else white.
ui::Color fpsLogColor(int type);

// One line: its text and colour, the log clock when it came and its size in the log font.
struct FPSLogItem {
    // Sized with line-fragment layout no wider than the screen.
    FPSLogItem(std::string_view text, int type, int64_t timeStamp, float textSize, const ViewTextMeasurer& measurer,
               float screenWidth);

    ColoredTextRun logText;
    int64_t timeStamp = 0;
    float width = 0;
    float height = 0;
};

class FPSLog {
public:
    // Lines waiting to be shown beyond this many are dropped: scripts can send lines faster than
    // they expire.
    static constexpr size_t kMaxItems = 1000;

    // The log label at (0, offset) on the view, growing to the view's height below the offset;
    // lines stay `duration` ticks.
    FPSLog(std::shared_ptr<ContainerView> view, float textSize, int offset, int64_t duration,
           std::shared_ptr<const ViewTextMeasurer> measurer, float screenWidth);

    // A line stamped with the log clock now.
    void sendLog(std::string_view text, int type);
    void addLog(FPSLogItem item);
    // The frame's time, at most one second of it counted.
    void update(double seconds);
    void removeAllViews();

    const LabelModel& label() const { return *label_; }
    int displayCount() const { return displayCount_; }
    size_t count() const { return items_.size(); }
    int64_t timeStamp() const { return timeStamp_; }
    float maxHeight() const { return maxHeight_; }

private:
    void showNext();
    void setLabelText();

    std::shared_ptr<ContainerView> view_;
    std::shared_ptr<const ViewTextMeasurer> measurer_;
    std::shared_ptr<LabelModel> label_;
    std::deque<FPSLogItem> items_;
    int displayCount_ = 0;
    int64_t timeStamp_ = 0;
    double dt_ = 0;
    int64_t duration_ = 0;
    int x_ = 0;
    int y_ = 0;
    float width_ = 0;
    float height_ = 0;
    float maxHeight_ = 0;
    float textSize_ = 0;
    float screenWidth_ = 0;
};

}  // namespace larch
