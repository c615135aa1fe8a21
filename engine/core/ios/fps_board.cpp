// The board's layout, its rate text and colour, and the process-wide board the frame loop drives.
#include "engine/core/ios/fps_board.h"

#include "engine/core/external_interface.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace larch {
namespace {

// Puts a rate label, a version label and a log panel on the host's container and refreshes them
// from the frame loop. The board sits in one process-wide slot: initWithEnabled fills it, destroy
// empties it, and the other static calls look it up and leave the display alone when it is empty.
// Each frame, update passes the rates to the labels first and then the frame's time to the log.
// Dropping a board does not by itself take its labels off the container, so removeAllViews has to
// run before that.
constexpr int64_t kDefaultLogDuration = 30;
constexpr ui::Color kLabelBackground{1, 0, 0, 0.25f};
constexpr ui::Color kNativeRenderBackground{0, 1, 0, 0.25f};

// Returned by reference so that callers can replace or empty the slot itself.
std::unique_ptr<FPSBoardIos>& fpsProcessBoard() {
    static std::unique_ptr<FPSBoardIos> board;
    return board;
}

std::string fpsBoardVersionText() {
    const std::string version = LarchNativePlayer_ios::getRuntimeVersion(0);
    // A framework version takes the place of the second runtime version and gets its own brackets:
    // "[a][b]" instead of "[a.b]".
    if (const char* framework = Options::getString("larch.frameworkVersion"))
        return "[" + version + "][" + framework + "]";
    return "[" + version + "." + LarchNativePlayer_ios::getRuntimeVersion(1) + "]";
}

int64_t fpsBoardLogDuration() {
    const char* text = Options::getString("fps.logTime");
    // Text that does not start with a number reads as 0, and with a duration of 0 a line goes at
    // the next tick of the log clock.
    return text ? std::strtoll(text, nullptr, 10) : kDefaultLogDuration;
}

std::shared_ptr<LabelModel> fpsBoardRateLabel(const ui::Rect& frame, float textSize, int lines) {
    auto label = std::make_shared<LabelModel>();
    label->frame = frame;
    label->textColor = kWhiteColor;
    label->backgroundColor = kLabelBackground;
    label->fontSize = textSize;
    label->numberOfLines = lines;
    return label;
}

}  // namespace

FPSBoardIos::FPSBoardIos(std::shared_ptr<ContainerView> view, std::shared_ptr<const ViewTextMeasurer> measurer,
                         float screenWidth)
    : view_(std::move(view)) {
    const int height = view_ ? static_cast<int>(view_->frame.size.height) : 0;
    int unit = 15;
    float panelWidth = 150;
    textSize_ = 12;
    // Integer division keeps the rows on whole points: a height of 320 gives unit 10, text 7.5 and
    // a panel 100 wide. Without a view the height is 0, and so are all three.
    if (height <= 449) {
        unit = height / 30;
        textSize_ = static_cast<float>(unit) * 0.75f;
        panelWidth = static_cast<float>(unit * 10);
    }
    const auto u = static_cast<float>(unit);
    fpsLabel_ = fpsBoardRateLabel({0, 0, panelWidth, 2 * u}, textSize_, 2);
    fpsLabel_->text = "FPS: 0\nDraw: 0";
    versionLabel_ = fpsBoardRateLabel({0, 2 * u, panelWidth, u}, textSize_, 1);
    versionLabel_->text = fpsBoardVersionText();
    if (view_) {
        view_->addLabel(fpsLabel_);
        view_->addLabel(versionLabel_);
    }
    // The offset of 3 units clears the two-unit rate label and the one-unit version label above
    // it.
    log_ = std::make_unique<FPSLog>(view_, textSize_, 3 * unit, fpsBoardLogDuration(), std::move(measurer), screenWidth);
}

void FPSBoardIos::initWithEnabled(bool enabled, std::shared_ptr<ContainerView> view,
                                  std::shared_ptr<const ViewTextMeasurer> measurer, float screenWidth) {
    if (!enabled) return;
    std::unique_ptr<FPSBoardIos>& board = fpsProcessBoard();
    // A second enable would otherwise leave the old labels on screen under the new ones.
    if (board) board->removeAllViews();
    board = std::make_unique<FPSBoardIos>(std::move(view), std::move(measurer), screenWidth);
}

FPSBoardIos* FPSBoardIos::current() { return fpsProcessBoard().get(); }

void FPSBoardIos::update(const NativeContext& context, int drawCalls, double seconds, bool& gameStartedSent) {
    // -1 stands for no native rate; updateFPS then leaves that part out of the text.
    const int nativeFps = context.debug ? context.allFrames.roundedFps() : -1;
    const int jsFps = context.drawnFrames.roundedFps();
    if (!gameStartedSent && jsFps >= 1) {
        // Set before the host is called, so an update nested in that call would not send the
        // message twice.
        gameStartedSent = true;
        ExternalInterface::callNative("@larchGameStarted", std::to_string(nativeFps));
    }
    FPSBoardIos* board = current();
    if (!board) return;
    board->updateFPS(nativeFps, jsFps, drawCalls);
    board->log().update(seconds);
}

void FPSBoardIos::destroy() {
    // Moving the pointer out empties the slot at once; the board itself lives until the end of
    // this function.
    std::unique_ptr<FPSBoardIos> board = std::move(fpsProcessBoard());
    if (board) board->removeAllViews();
}

void FPSBoardIos::onNativeRenderInitialized() {
    if (FPSBoardIos* board = current()) board->setBackgroundColor(kNativeRenderBackground);
}

void FPSBoardIos::sendFpsLog(std::string_view text, int type) {
    if (FPSBoardIos* board = current()) board->log().sendLog(text, type);
}

void FPSBoardIos::updateFPS(int nativeFps, int jsFps, int drawCalls) {
    // The stored values start at 0, so a first call with three zeros returns here and the
    // constructor's text stays.
    if (nativeFps == nativeFps_ && jsFps == jsFps_ && drawCalls == drawCalls_) return;
    std::string text = "FPS: ";
    if (nativeFps >= 0) text += std::to_string(nativeFps) + " / ";
    text += std::to_string(jsFps) + "\nDraw: " + std::to_string(drawCalls);
    fpsLabel_->text = std::move(text);
    // Native 60 is white whatever the script rate; native 50 with script 40 is yellow, and 50 with
    // 50 is orange. A native rate of -1 ends in orange too.
    if (nativeFps >= 58) fpsLabel_->textColor = kWhiteColor;
    else if (jsFps < nativeFps) fpsLabel_->textColor = kYellowColor;
    else fpsLabel_->textColor = kOrangeColor;
    nativeFps_ = nativeFps;
    jsFps_ = jsFps;
    drawCalls_ = drawCalls;
}

void FPSBoardIos::setBackgroundColor(const ui::Color& color) {
    fpsLabel_->backgroundColor = color;
    versionLabel_->backgroundColor = color;
}

void FPSBoardIos::removeAllViews() {
    if (view_) {
        view_->removeLabel(fpsLabel_.get());
        view_->removeLabel(versionLabel_.get());
    }
    log_->removeAllViews();
}

// The log joins its lines without a separator, so the newline added here is what keeps them apart.
void fpsBoardSendLog(std::string_view text, int type) { FPSBoardIos::sendFpsLog(std::string(text) + "\n", type); }

void notifyNativeRenderInitialized() { FPSBoardIos::onNativeRenderInitialized(); }

}  // namespace larch
