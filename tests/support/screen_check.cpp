// The screen check's findings: how each is recorded and named, and the entry points that run the
// checker over a window stack.
#include "tests/support/screen_check.h"

#include "tests/support/screen_check_checker.h"

#include "platform/ui/renderer.h"

#include <algorithm>

namespace platform::ui::testing {

namespace screen_check {

// The view's description and frame are turned into text at once, so a finding holds no pointer to
// the view and can outlast the window tree. Findings keep the order in which the rules report
// them.
void Checker::report(ScreenRule rule, const View& view, std::string detail) {
    findings_.push_back({rule, identity(view), rectText(onScreen(view, view.bounds())), std::move(detail)});
}

}  // namespace screen_check

// The switch has no default, so a compiler that warns of unhandled enumerators points at a rule
// added without a name; only a value outside the enum gets "?".
std::string_view screenRuleName(ScreenRule rule) {
    switch (rule) {
        case ScreenRule::MissingPicture: return "missing-picture";
        case ScreenRule::NotVisible: return "not-visible";
        case ScreenRule::Unreachable: return "unreachable";
        case ScreenRule::TextCut: return "text-cut";
        case ScreenRule::Overlap: return "overlap";
        case ScreenRule::PlainPicture: return "plain-picture";
        case ScreenRule::StretchedPicture: return "stretched-picture";
        case ScreenRule::UnsafeArea: return "unsafe-area";
        case ScreenRule::RoundedEnd: return "rounded-end";
    }
    return "?";
}

std::string describeFinding(const ScreenFinding& finding) {
    return std::string(screenRuleName(finding.rule)) + ": " + finding.view + " at " + finding.frame + ": " + finding.detail;
}

// Each call builds its own checker, so the view numbering and cached drawings kept by view address
// do not reach the next check, when the tree may have changed.
std::vector<ScreenFinding> checkScreen(const WindowStack& windows, const RgbaPixels& shown, FontLibrary& fonts,
                                       ImageLibrary& images) {
    return screen_check::Checker(windows, shown, fonts, images).run();
}

std::vector<ScreenFinding> checkShownScreen(const WindowStack& windows, FontLibrary& fonts, ImageLibrary& images) {
    const Renderer renderer(fonts, images);
    // The rendered image is a temporary that the checker refers to without copying. It lives until
    // the end of this statement, by which time the findings have been made.
    return checkScreen(windows, renderer.renderScreen(windows), fonts, images);
}

// A name matches as a case-sensitive part of the view text, not of the rule or detail. A finding
// that matches several names is listed once, and an empty list of names finds nothing.
std::vector<std::string> findingsAbout(const std::vector<ScreenFinding>& findings, std::initializer_list<std::string_view> names) {
    std::vector<std::string> about;
    for (const ScreenFinding& finding : findings)
        if (std::any_of(names.begin(), names.end(), [&](std::string_view name) { return finding.view.find(name) != std::string::npos; }))
            about.push_back(describeFinding(finding));
    return about;
}

}  // namespace platform::ui::testing
