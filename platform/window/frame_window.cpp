// The table of window backends and the choice among them; part of larch_platform_window_sdl, since
// the table names the SDL backend.
#include "platform/window/frame_window.h"

#include "platform/window/window_backends.h"

#include <array>
#include <cstdlib>

namespace platform {

namespace {
// Chooses a window backend from a fixed table of names and factories: by name if the environment
// forces one, else the first factory to return a window. Order matters, since the headless factory
// always succeeds and any entry after it could be reached only by name.
constexpr std::array<FrameWindowBackend, 2> kFrameWindowBackends{{
    {"sdl", &createSdlFrameWindow},
    {"none", &createHeadlessFrameWindow},
}};
}  // namespace

std::span<const FrameWindowBackend> frameWindowBackends() { return kFrameWindowBackends; }

std::unique_ptr<FrameWindow> createFrameWindow(const FrameWindowConfig& config, std::string* error) {
    const char* forced = std::getenv("LARCH_WINDOW");
    // A variable set to the empty string counts as unset.
    if (forced && *forced) {
        const std::string_view name(forced);
        for (const FrameWindowBackend& backend : kFrameWindowBackends) {
            if (backend.name != name) continue;
            // No fallback here: a forced "sdl" that cannot start gives null, not a headless
            // window.
            std::unique_ptr<FrameWindow> window = backend.create(config);
            if (!window && error) *error = "the \"" + std::string(name) + "\" window cannot run here";
            return window;
        }
        // The names in parentheses are written by hand, so they must follow changes to the table.
        if (error) *error = "LARCH_WINDOW names no window backend: \"" + std::string(name) + "\" (sdl, none)";
        return nullptr;
    }
    for (const FrameWindowBackend& backend : kFrameWindowBackends) {
        if (std::unique_ptr<FrameWindow> window = backend.create(config)) return window;
    }
    if (error) *error = "no window backend can run here";
    return nullptr;
}

}  // namespace platform
