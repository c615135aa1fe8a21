// The FPS board: the frame rates and draw calls of the last frame, the engine version and a log of
// recent lines, as labels on the root view's container. One board per process, made when the host
// enables it and kept across reloads; the frame loop drives it. Main thread only.
#pragma once

#include "engine/core/ios/fps_log.h"
#include "engine/core/ios/view_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace larch {

class NativeContext;
class ViewTextMeasurer;

class FPSBoardIos {
public:
    // Builds the board on the view: labels sized from the view's height, the log under them.
    FPSBoardIos(std::shared_ptr<ContainerView> view, std::shared_ptr<const ViewTextMeasurer> measurer, float screenWidth);

    // When enabled, a new board on the view becomes the process's board; the previous board's
    // labels leave the screen. When not enabled, nothing.
    static void initWithEnabled(bool enabled, std::shared_ptr<ContainerView> view,
                                std::shared_ptr<const ViewTextMeasurer> measurer, float screenWidth);
    static FPSBoardIos* current();
    // Once per frame: the rates of the context's counters, "@larchGameStarted" the first time a
    // drawn frame was counted while `gameStartedSent` is false, which it then becomes (with or
    // without a board; the player keeps the flag, one player to a process), then the board with
    // the last presented frame's draw calls and the frame's time.
    static void update(const NativeContext& context, int drawCalls, double seconds, bool& gameStartedSent);
    // The board's labels leave the screen and the board goes.
    static void destroy();
    // Both rate labels turn green.
    static void onNativeRenderInitialized();
    // Dropped without a board.
    static void sendFpsLog(std::string_view text, int type);

    // Nothing when all three equal the ones shown.
    void updateFPS(int nativeFps, int jsFps, int drawCalls);
    void setBackgroundColor(const ui::Color& color);
    void removeAllViews();

    const LabelModel& fpsLabel() const { return *fpsLabel_; }
    const LabelModel& versionLabel() const { return *versionLabel_; }
    FPSLog& log() { return *log_; }
    float textSize() const { return textSize_; }

private:
    std::shared_ptr<ContainerView> view_;
    std::shared_ptr<LabelModel> fpsLabel_;
    std::shared_ptr<LabelModel> versionLabel_;
    std::unique_ptr<FPSLog> log_;
    int nativeFps_ = 0;
    int jsFps_ = 0;
    int drawCalls_ = 0;
    float textSize_ = 0;
};

// "%s\n" to the board's log; the engine's callers (scripts, the network, script errors) use it.
void fpsBoardSendLog(std::string_view text, int type);
void notifyNativeRenderInitialized();

}  // namespace larch
