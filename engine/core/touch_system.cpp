// Touch records, tap recognition and the per-frame move budget.
#include "engine/core/touch_system.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace larch {
namespace {

// Tap limits, both exclusive: a touch held exactly 0.5 s is no tap. Travel is in stage units and
// judged per axis on the box the touch covered, so a box of 9 by 9 still taps though its diagonal
// is about 12.7.
constexpr double kTouchTapMaxSeconds = 0.5;
constexpr float kTouchTapMaxTravel = 10.0f;
constexpr float kTouchMoveThreshold = 0.01f;

// The ids and positions of one outgoing call; up to ten without an allocation.
class TouchColumns {
public:
    void add(int64_t id, float x, float y) {
        // On the eleventh entry the ten inline ones are copied out first, so the vectors hold the
        // whole call in order. At exactly ten the arrays still serve and the vectors are empty.
        if (count_ == TouchBatch::kInlineCapacity) spill();
        if (count_ < TouchBatch::kInlineCapacity) {
            ids_[count_] = id;
            xs_[count_] = x;
            ys_[count_] = y;
        } else {
            moreIds_.push_back(id);
            moreXs_.push_back(x);
            moreYs_.push_back(y);
        }
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    // The spans point into this object, so they hold only while it lives and nothing more is
    // added.
    std::span<const int64_t> ids() const { return spilled() ? std::span<const int64_t>(moreIds_) : std::span(ids_.data(), count_); }
    std::span<const float> xs() const { return spilled() ? std::span<const float>(moreXs_) : std::span(xs_.data(), count_); }
    std::span<const float> ys() const { return spilled() ? std::span<const float>(moreYs_) : std::span(ys_.data(), count_); }

private:
    bool spilled() const { return count_ > TouchBatch::kInlineCapacity; }
    void spill() {
        moreIds_.assign(ids_.begin(), ids_.end());
        moreXs_.assign(xs_.begin(), xs_.end());
        moreYs_.assign(ys_.begin(), ys_.end());
    }

    std::array<int64_t, TouchBatch::kInlineCapacity> ids_{};
    std::array<float, TouchBatch::kInlineCapacity> xs_{};
    std::array<float, TouchBatch::kInlineCapacity> ys_{};
    std::vector<int64_t> moreIds_;
    std::vector<float> moreXs_, moreYs_;
    size_t count_ = 0;
};

// A pixel position in stage units. A scale of 0 (or one that is not finite, as before the window
// has a size) would give infinities or NaN: the position then passes unscaled.
float touchToStage(float value, float scale) {
    if (scale == 0.0f || !std::isfinite(scale)) return value;
    // A tiny but finite scale can still overflow the division: 1000 / 1e-37 passes the largest
    // float, and the position then stays 1000.
    const float scaled = value / scale;
    return std::isfinite(scaled) ? scaled : value;
}

// The else is sound because beginRecord sets min and max to the same value, so a position can't
// lie beyond both.
void widenTouchExtent(float value, float& min, float& max) {
    if (value < min) min = value;
    else if (value > max) max = value;
}

}  // namespace

TouchBatch TouchBatch::fromTouches(std::span<const TouchPoint> touches, float scale) {
    TouchBatch batch;
    for (const TouchPoint& touch : touches)
        batch.add({touch.touch, touch.x * scale, touch.y * scale, touch.timestamp});
    return batch;
}

void TouchBatch::add(const TouchPoint& point) {
    if (count_ < kInlineCapacity) {
        inline_[count_] = point;
    } else {
        // Copying the ten inline points before the eleventh lets points() return one contiguous
        // span.
        if (count_ == kInlineCapacity) spilled_.assign(inline_.begin(), inline_.end());
        spilled_.push_back(point);
    }
    ++count_;
}

std::span<const TouchPoint> TouchBatch::points() const {
    if (count_ > kInlineCapacity) return spilled_;
    return {inline_.data(), count_};
}

TouchSystem::TouchSystem(Dispatch dispatch, StageScaleSource stageScale)
    : dispatch_(std::move(dispatch)), stageScale_(std::move(stageScale)) {}

// Touches still active are dropped without a cancel, and ids start again at 0.
void TouchSystem::init() {
    moveBudget_ = kMoveBudgetMs;
    enabled_ = true;
    activeCount_ = 0;
    singleTouch_ = false;
    movesPending_ = false;
    records_.clear();
}

TouchBatch TouchSystem::toStage(const TouchBatch& batch) const {
    // Read once per batch, so all its points share one scale; without a source it is 1.
    const TouchStageScale scale = stageScale_ ? stageScale_() : TouchStageScale{};
    TouchBatch staged;
    for (const TouchPoint& point : batch.points())
        staged.add({point.touch, touchToStage(point.x, scale.scaleX), touchToStage(point.y, scale.scaleY),
                    point.timestamp});
    return staged;
}

// Ids are slot indices and the lowest free slot is reused: with touches at 0 and 1, ending the
// first gives the next touch id 0. The walk can't stop at a free slot, since the active match may
// lie behind it. The pointer holds only until records_ grows or is cleared.
TouchSystem::TouchRecord* TouchSystem::findRecord(uint64_t touch, bool create, bool* created) {
    if (created) *created = false;
    TouchRecord* firstFree = nullptr;
    for (TouchRecord& record : records_) {
        if (record.active) {
            if (record.touch == touch) return &record;
        } else if (!firstFree) {
            firstFree = &record;
        }
    }
    if (!create) return nullptr;
    if (!firstFree) {
        firstFree = &records_.emplace_back();
        firstFree->id = static_cast<int64_t>(records_.size() - 1);
    }
    firstFree->active = true;
    // Otherwise a deferred move left by the slot's earlier touch could be flushed for the new one.
    firstFree->moved = false;
    firstFree->touch = touch;
    if (created) *created = true;
    ++activeCount_;
    return firstFree;
}

void TouchSystem::beginRecord(TouchRecord& record, const TouchPoint& point) {
    record.x = record.minX = record.maxX = point.x;
    record.y = record.minY = record.maxY = point.y;
    record.moved = false;
    record.beginTime = point.timestamp;
}

void TouchSystem::send(int type, std::span<const int64_t> ids, std::span<const float> xs, std::span<const float> ys) {
    if (dispatch_) dispatch_(type, ids, xs, ys);
}

// The spans cover this call's own parameters, so a receiver must copy what it keeps.
void TouchSystem::sendOne(int type, int64_t id, float x, float y) { send(type, {&id, 1}, {&x, 1}, {&y, 1}); }

void TouchSystem::touchesBegan(const TouchBatch& batch) {
    if (!enabled_) return;
    const TouchBatch staged = toStage(batch);
    for (const TouchPoint& point : staged.points()) {
        TouchRecord* record = findRecord(point.touch, true, nullptr);
        beginRecord(*record, point);
        sendOne(kBegin, record->id, point.x, point.y);
    }
    // Judged after the whole batch, so two fingers landing together count as two. It is not raised
    // again when a finger lifts: after a second finger joined, the remaining one can't tap.
    singleTouch_ = activeCount_ == 1;
}

void TouchSystem::touchesMoved(const TouchBatch& batch) {
    if (!enabled_) return;
    const TouchBatch staged = toStage(batch);
    // Once one move is deferred, later ones are too until flushMoves, even with budget left; a
    // direct send would overtake the waiting positions.
    const bool deferring = movesPending_ || moveBudget_ <= 0;
    movesPending_ = deferring;
    TouchColumns outgoing;
    for (const TouchPoint& point : staged.points()) {
        bool created = false;
        TouchRecord* record = findRecord(point.touch, true, &created);
        if (created) {
            // A move of a touch never seen beginning starts it.
            beginRecord(*record, point);
            sendOne(kBegin, record->id, point.x, point.y);
            continue;
        }
        if (deferring) {
            // Only the latest position is kept: deferred moves to x 10, 12 and 15 leave as one
            // move to 15.
            record->moved = true;
            record->x = point.x;
            record->y = point.y;
        } else if (std::fabs(point.x - record->x) >= kTouchMoveThreshold || std::fabs(point.y - record->y) >= kTouchMoveThreshold) {
            // The comparison is with the last position sent, so slow drift adds up: steps of 0.004
            // are sent at the third, at 0.012.
            outgoing.add(record->id, point.x, point.y);
            record->x = point.x;
            record->y = point.y;
        }
        // Widened for unsent moves too, so a finger that goes 15 units out and back is no tap.
        widenTouchExtent(point.x, record->minX, record->maxX);
        widenTouchExtent(point.y, record->minY, record->maxY);
    }
    if (deferring || outgoing.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    send(kMove, outgoing.ids(), outgoing.xs(), outgoing.ys());
    const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The budget may go negative: a 5 ms dispatch with 3 ms left gives -2, and the next moves are
    // deferred.
    moveBudget_ -= static_cast<double>(spent.count()) / 1000.0;
}

void TouchSystem::flushMoves() {
    // Set, not added to, so neither unused time nor an overrun carries over. The merged send below
    // is charged to the new frame.
    moveBudget_ = kMoveBudgetMs;
    if (!movesPending_) return;
    movesPending_ = false;
    TouchColumns merged;
    for (TouchRecord& record : records_) {
        // A touch that ended or was cancelled meanwhile is skipped; its last position went out
        // with that event.
        if (!record.active || !record.moved) continue;
        record.moved = false;
        merged.add(record.id, record.x, record.y);
    }
    if (merged.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    send(kMove, merged.ids(), merged.xs(), merged.ys());
    const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    moveBudget_ -= static_cast<double>(spent.count()) / 1000.0;
}

void TouchSystem::touchesEnded(const TouchBatch& batch) {
    if (!enabled_) return;
    const TouchBatch staged = toStage(batch);
    for (const TouchPoint& point : staged.points()) {
        TouchRecord* record = findRecord(point.touch, false, nullptr);
        if (!record) continue;
        // The lifting position counts towards travel, so a jump on release can rule out a tap.
        widenTouchExtent(point.x, record->minX, record->maxX);
        widenTouchExtent(point.y, record->minY, record->maxY);
        // Id and tap are settled and the slot freed before the dispatch, so the tap after the end
        // doesn't depend on the record any more.
        const int64_t id = record->id;
        const bool tap = point.timestamp - record->beginTime < kTouchTapMaxSeconds && singleTouch_ &&
                         record->maxX - record->minX < kTouchTapMaxTravel && record->maxY - record->minY < kTouchTapMaxTravel;
        record->active = false;
        --activeCount_;
        sendOne(kEnd, id, point.x, point.y);
        if (tap) sendOne(kTap, id, point.x, point.y);
    }
}

void TouchSystem::touchesCancelled(const TouchBatch& batch) {
    if (!enabled_) return;
    const TouchBatch staged = toStage(batch);
    for (const TouchPoint& point : staged.points()) {
        TouchRecord* record = findRecord(point.touch, false, nullptr);
        if (!record) continue;
        record->active = false;
        --activeCount_;
        sendOne(kCancel, record->id, point.x, point.y);
    }
}

void TouchSystem::cancelAll() {
    if (!enabled_) return;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].active) continue;
        records_[i].active = false;
        // The index and the copy keep the loop valid even if the dispatch changes records_.
        const TouchRecord record = records_[i];
        sendOne(kCancel, record.id, record.x, record.y);
    }
    movesPending_ = false;
    activeCount_ = 0;
}

}  // namespace larch
