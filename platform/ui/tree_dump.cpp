// The tree dump: the common fields of every view, then what its kind adds.
#include "platform/ui/tree_dump.h"

#include "platform/ui/gesture_recognizer.h"

#include <cmath>

namespace platform::ui {
namespace {

// Rounded to 1/1000 pt so that transformed frames compare as written.
double tidy(double v) {
    // 12.34567 becomes 12346 / 1000 = 12.346.
    const double r = std::round(v * 1000) / 1000;
    // Negative zero also equals 0, so -0.0004, which rounds to -0, is dumped as plain 0.
    return r == 0 ? 0 : r;
}

nlohmann::json rectJson(const Rect& r) {
    return nlohmann::json::array({tidy(r.minX()), tidy(r.minY()), tidy(r.size.width), tidy(r.size.height)});
}

// `shown`, when given, has the alpha a view is drawn with while it animates.
nlohmann::json dumpNode(const View& view, const PresentationSource* shown) {
    nlohmann::json out;
    out["kind"] = view.kind();
    out["frame"] = rectJson(view.frame());
    out["hidden"] = view.hidden();
    // Empty without a source or when the source has nothing for this view; the model's alpha is
    // used then. The other fields, the frame included, come from the model.
    const auto presented = shown ? shown->presented(view) : std::nullopt;
    out["alpha"] = tidy(presented ? presented->alpha : view.alpha());
    // From here on a field is written only when it is set to something that matters, so a missing
    // key means tag 0, an empty id, a clear background, no radius, no border and so on.
    if (view.tag() != 0) out["tag"] = view.tag();
    if (!view.accessibilityId().empty()) out["id"] = view.accessibilityId();
    if (!view.backgroundColor().isClear()) out["background"] = view.backgroundColor().text();
    if (view.cornerRadius() > 0) out["cornerRadius"] = tidy(view.cornerRadius());
    if (view.borderWidth() > 0) {
        out["borderWidth"] = tidy(view.borderWidth());
        out["borderColor"] = view.borderColor().text();
    }
    if (const auto& mask = view.cornerMask()) out["cornerMask"] = {{"corners", mask->corners}, {"radius", tidy(mask->radius)}};
    if (!view.transform().isIdentity()) {
        const AffineTransform& t = view.transform();
        out["transform"] = {tidy(t.a), tidy(t.b), tidy(t.c), tidy(t.d), tidy(t.tx), tidy(t.ty)};
    }
    if (const View::Shadow& shadow = view.shadow(); shadow.opacity > 0)
        out["shadow"] = {{"color", shadow.color.text()},
                         {"offset", {tidy(shadow.offset.width), tidy(shadow.offset.height)}},
                         {"radius", tidy(shadow.radius)},
                         {"opacity", tidy(shadow.opacity)}};
    if (!view.gestureRecognizers().empty()) {
        // The reference is to the array stored inside `out`, so the kinds pushed below land in the
        // dump directly.
        auto& gestures = out["gestures"] = nlohmann::json::array();
        for (const auto& gesture : view.gestureRecognizers()) gestures.push_back(gesture->kind());
    }
    // Runs after the common fields, so a kind that writes one of their keys replaces the value.
    view.describe(out);
    if (!view.subviews().empty()) {
        auto& children = out["subviews"] = nlohmann::json::array();
        // Subviews are listed back to front, the reverse of the window order in dumpScreen.
        for (const auto& child : view.subviews()) children.push_back(dumpNode(*child, shown));
    }
    return out;
}

}  // namespace

nlohmann::json dumpTree(const View& view) {
    // dumpNode lays nothing out itself, so pending layouts of the whole tree have to run first or
    // the frames would be stale.
    view.layoutIfNeeded();
    return dumpNode(view, nullptr);
}

nlohmann::json dumpScreen(const WindowStack& windows) {
    const Screen& screen = windows.screen();
    nlohmann::json out;
    out["screen"] = {{"bounds", rectJson(screen.bounds)},
                     {"scale", screen.scale},
                     {"orientation", static_cast<int>(screen.orientation)}};
    auto& list = out["windows"] = nlohmann::json::array();
    for (const auto& window : windows.frontToBack()) {
        // Each window is laid out just before it is dumped, for the same reason as in dumpTree.
        window->layoutIfNeeded();
        list.push_back(dumpNode(*window, windows.presentation()));
    }
    return out;
}

}  // namespace platform::ui
