// The touch system: turns the platform's touch events into the game's touch stream. Every finger
// gets a small id, positions become stage coordinates, taps are recognised, and moves beyond the
// frame's time budget are merged into one batch for the next frame. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace larch {

// One platform touch: its identity (compared, never dereferenced), position and time in seconds.
struct TouchPoint {
    uint64_t touch = 0;
    float x = 0;
    float y = 0;
    double timestamp = 0;
};

// One event's touches, in pixels. Up to ten fit without an allocation.
class TouchBatch {
public:
    static constexpr size_t kInlineCapacity = 10;

    // Positions given in the view's points are multiplied by the view's content scale.
    static TouchBatch fromTouches(std::span<const TouchPoint> touches, float scale);

    void add(const TouchPoint& point);
    size_t size() const { return count_; }
    std::span<const TouchPoint> points() const;

private:
    std::array<TouchPoint, kInlineCapacity> inline_{};
    std::vector<TouchPoint> spilled_;
    size_t count_ = 0;
};

// The stage scale that turns pixels into stage units (the stage metrics' scaleX and scaleY).
struct TouchStageScale {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

class TouchSystem {
public:
    // Types of the touch stream.
    enum Type : int { kBegin = 0, kEnd = 1, kMove = 2, kCancel = 3, kTap = 4 };

    // Where batches go: the context's dispatchTouch, which does nothing without a script engine.
    using Dispatch = std::function<void(int type, std::span<const int64_t> ids, std::span<const float> xs,
                                        std::span<const float> ys)>;
    // Asked at every event.
    using StageScaleSource = std::function<TouchStageScale()>;

    static constexpr double kMoveBudgetMs = 10.0;

    // Disabled until init().
    TouchSystem(Dispatch dispatch, StageScaleSource stageScale);
    TouchSystem(const TouchSystem&) = delete;
    TouchSystem& operator=(const TouchSystem&) = delete;

    // Enables input with no active touches and a full move budget.
    void init();

    // Each entry divides positions by the stage scale first; a scale of 0 (or one that is not a
    // finite number, before the window has a size) leaves that axis unscaled.
    void touchesBegan(const TouchBatch& batch);
    void touchesMoved(const TouchBatch& batch);
    void touchesEnded(const TouchBatch& batch);
    void touchesCancelled(const TouchBatch& batch);
    // First in every frame: refills the move budget and sends the merged moves as one batch.
    void flushMoves();
    // The application goes to the background: every active touch is cancelled.
    void cancelAll();

    bool enabled() const { return enabled_; }
    int activeCount() const { return activeCount_; }
    bool movesPending() const { return movesPending_; }

private:
    struct TouchRecord {
        uint64_t touch = 0;
        int64_t id = 0;
        float x = 0, y = 0;
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool moved = false;
        bool active = false;
        double beginTime = 0;
    };

    // The active record of the touch; else, with create, a new or reused one (created is set).
    TouchRecord* findRecord(uint64_t touch, bool create, bool* created);
    void beginRecord(TouchRecord& record, const TouchPoint& point);
    TouchBatch toStage(const TouchBatch& batch) const;
    void send(int type, std::span<const int64_t> ids, std::span<const float> xs, std::span<const float> ys);
    void sendOne(int type, int64_t id, float x, float y);

    Dispatch dispatch_;
    StageScaleSource stageScale_;
    bool enabled_ = false;
    std::vector<TouchRecord> records_;
    int activeCount_ = 0;
    bool singleTouch_ = false;
    bool movesPending_ = false;
    double moveBudget_ = kMoveBudgetMs;
};

}  // namespace larch
