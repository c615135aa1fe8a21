// The log panel's clock, expiry and fill.
#include "engine/core/ios/fps_log.h"

#include "engine/core/ios/text_measurer.h"

#include <algorithm>
#include <utility>

namespace larch {

// Holds lines in a queue whose first displayCount_ entries are the ones on screen; the label's
// runs mirror those entries in order, and height_ is the sum of their heights. A new line is
// measured and stamped, then shown at once if nothing waits before it and it fits. As the clock
// ticks, update drops old lines from the front and fills the freed room with waiting ones. After
// the runs change, setLabelText has to bring the label's text and frame into line.
ui::Color fpsLogColor(int type) {
    switch (type) {
        case 1: return kYellowColor;
        case 2: return kRedColor;
        default: return kWhiteColor;
    }
}

FPSLogItem::FPSLogItem(std::string_view text, int type, int64_t stamp, float textSize, const ViewTextMeasurer& measurer,
                       float screenWidth)
    : logText{std::string(text), fpsLogColor(type)}, timeStamp(stamp) {
    const ui::Size size = measurer.measure(text, textSize, screenWidth);
    width = size.width;
    height = size.height;
}

FPSLog::FPSLog(std::shared_ptr<ContainerView> view, float textSize, int offset, int64_t duration,
               std::shared_ptr<const ViewTextMeasurer> measurer, float screenWidth)
    : view_(std::move(view)),
      measurer_(std::move(measurer)),
      label_(std::make_shared<LabelModel>()),
      duration_(duration),
      y_(offset),
      maxHeight_((view_ ? view_->frame.size.height : 0) - static_cast<float>(offset)),
      textSize_(textSize),
      screenWidth_(screenWidth) {
    label_->frame = {static_cast<float>(x_), static_cast<float>(y_), 0, 0};
    label_->backgroundColor = {0, 0, 0, 0.5f};
    label_->numberOfLines = 0;
    label_->wordWrap = true;
    label_->fontSize = textSize;
    if (view_) view_->addLabel(label_);
}

void FPSLog::sendLog(std::string_view text, int type) {
    // Shown lines count towards the limit as well as waiting ones. Testing here spares measuring a
    // line that addLog would drop.
    if (!measurer_ || items_.size() >= kMaxItems) return;
    addLog(FPSLogItem(text, type, timeStamp_, textSize_, *measurer_, screenWidth_));
}

void FPSLog::addLog(FPSLogItem item) {
    if (items_.size() >= kMaxItems) return;
    items_.push_back(std::move(item));
    const FPSLogItem& added = items_.back();
    // Only when nothing waits before it: lines are shown in the order they came.
    if (displayCount_ + 1 != static_cast<int>(items_.size()) || height_ + added.height > maxHeight_) return;
    showNext();
    width_ = std::max(width_, added.width);
    setLabelText();
}

void FPSLog::showNext() {
    const FPSLogItem& item = items_[static_cast<size_t>(displayCount_)];
    ++displayCount_;
    label_->runs.push_back(item.logText);
    height_ += item.height;
}

void FPSLog::update(double seconds) {
    // The cap keeps dt_ below 2, so one subtraction is enough: 0.7 and then 0.7 make 1.4, one tick
    // with 0.4 carried over.
    dt_ += std::min(seconds, 1.0);
    if (dt_ < 1) return;
    dt_ -= 1;
    ++timeStamp_;

    bool changed = false;
    // With a duration of 30, a line stamped 5 goes at tick 35.
    while (!items_.empty() && timeStamp_ - items_.front().timeStamp >= duration_) {
        // Shown lines form the front of the queue, so at a count of 0 the expiring line was never
        // displayed and has no run or height to take back.
        if (displayCount_ > 0) {
            label_->runs.erase(label_->runs.begin());
            --displayCount_;
            height_ -= items_.front().height;
        }
        items_.pop_front();
        changed = true;
    }
    while (displayCount_ < static_cast<int>(items_.size()) &&
           height_ + items_[static_cast<size_t>(displayCount_)].height <= maxHeight_) {
        showNext();
        changed = true;
    }
    if (!changed) return;
    // The widest line may have just left, so the width is measured afresh over the shown ones.
    width_ = 0;
    for (int i = 0; i < displayCount_; ++i) width_ = std::max(width_, items_[static_cast<size_t>(i)].width);
    setLabelText();
}

void FPSLog::setLabelText() {
    label_->text.clear();
    for (const ColoredTextRun& run : label_->runs) label_->text += run.text;
    label_->frame = {static_cast<float>(x_), static_cast<float>(y_), width_, height_};
}

void FPSLog::removeAllViews() {
    if (view_) view_->removeLabel(label_.get());
}

}  // namespace larch
