// The small value types of the player's view models (root view, console button, FPS board): colours,
// rectangle arithmetic and a label as the overlay draws it with the toolkit. Main thread only.
#pragma once

#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/player_environment.h"

#include <memory>
#include <string>
#include <vector>

namespace larch {

struct ViewColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    bool operator==(const ViewColor&) const = default;
};

inline constexpr ViewColor kWhiteColor{1, 1, 1, 1};
inline constexpr ViewColor kBlackColor{0, 0, 0, 1};
inline constexpr ViewColor kYellowColor{1, 1, 0, 1};
inline constexpr ViewColor kRedColor{1, 0, 0, 1};
inline constexpr ViewColor kOrangeColor{1, 0.5f, 0, 1};

struct ViewSize {
    float width = 0;
    float height = 0;
    bool operator==(const ViewSize&) const = default;
};

struct ViewInsets {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
    bool operator==(const ViewInsets&) const = default;
};

// The overlap of two rectangles; false when they do not overlap (touching edges do not count).
bool intersectRects(const ViewRect& a, const ViewRect& b, ViewRect& overlap);
ViewRect offsetRect(const ViewRect& rect, float dx, float dy);

// A piece of a label's text in one colour.
struct ColoredTextRun {
    std::string text;
    ViewColor color = kWhiteColor;
    bool operator==(const ColoredTextRun&) const = default;
};

// A text label: frame, text (as coloured runs when it has several colours), colours, font size and
// number of lines (0: any).
struct LabelModel {
    ViewRect frame;
    std::string text;
    std::vector<ColoredTextRun> runs;
    ViewColor textColor = kWhiteColor;
    ViewColor backgroundColor{0, 0, 0, 0};
    float fontSize = 17;
    int numberOfLines = 1;
    bool wordWrap = false;
};

// A host view placed in the container with its frame.
struct ChildView {
    HostView view;
    ViewRect frame;
};

// The root view's container (the game area): its frame, the host's extra views and the labels of
// the FPS board, bottom to top, above the GL view.
class ContainerView {
public:
    ViewRect frame;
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
