// The small value types of the player's view models (root view, console button, FPS board): colours
// and a label as the overlay draws it with the toolkit. Main thread only.
#pragma once

#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/player_environment.h"

#include <memory>
#include <string>
#include <vector>

namespace larch {

inline constexpr ui::Color kWhiteColor{1, 1, 1, 1};
inline constexpr ui::Color kBlackColor{0, 0, 0, 1};
inline constexpr ui::Color kYellowColor{1, 1, 0, 1};
inline constexpr ui::Color kRedColor{1, 0, 0, 1};
inline constexpr ui::Color kOrangeColor{1, 0.5f, 0, 1};

// A piece of a label's text in one colour.
struct ColoredTextRun {
    std::string text;
    ui::Color color = kWhiteColor;
    bool operator==(const ColoredTextRun&) const = default;
};

// A text label: frame, text (as coloured runs when it has several colours), colours, font size and
// number of lines (0: any).
struct LabelModel {
    ui::Rect frame;
    std::string text;
    std::vector<ColoredTextRun> runs;
    ui::Color textColor = kWhiteColor;
    ui::Color backgroundColor{0, 0, 0, 0};
    float fontSize = 17;
    int numberOfLines = 1;
    bool wordWrap = false;
};

// A host view placed in the container with its frame.
struct ChildView {
    HostView view;
    ui::Rect frame;
};

// The root view's container (the game area): its frame, the host's extra views and the labels of
// the FPS board, bottom to top, above the GL view.
class ContainerView {
public:
    ui::Rect frame;
    std::vector<ChildView> childViews;

    void addLabel(std::shared_ptr<LabelModel> label);
    // Nothing when the label is not in the container.
    void removeLabel(const LabelModel* label);
    bool contains(const LabelModel* label) const;
    const std::vector<std::shared_ptr<LabelModel>>& labels() const { return labels_; }

private:
    std::vector<std::shared_ptr<LabelModel>> labels_;
};

}  // namespace larch
