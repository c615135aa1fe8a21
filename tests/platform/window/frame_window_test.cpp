// The window backends: which one is chosen, what the SDL window shows (read back from its
// renderer on SDL's "offscreen" driver, which needs no display) and how its events translate.
#include "platform/window/frame_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Sets or clears environment variables for one test and puts the old values back.
class WindowEnvScope {
public:
    // Keeps the value found at the first call for a name, so setting the same variable several
    // times in one test still restores the original. The old value is copied into a string because
    // the pointer from getenv may not survive the setenv below. A null `value` clears the
    // variable.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~WindowEnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    // No value means that the variable was not set, which is different from set but empty; the
    // destructor clears such a variable again.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Takes the backend straight from the table, past the choice createFrameWindow makes. Null has two
// meanings: a backend that could not run, which is left to the caller, and an unknown name, which
// also fails the test.
std::unique_ptr<FrameWindow> createBackend(std::string_view name, const FrameWindowConfig& config) {
    for (const FrameWindowBackend& backend : frameWindowBackends())
        if (backend.name == name) return backend.create(config);
    ADD_FAILURE() << "no backend " << name;
    return nullptr;
}

TEST(FrameWindowChoice, TableOffersSdlBeforeNone) {
    std::vector<std::string_view> names;
    for (const FrameWindowBackend& backend : frameWindowBackends()) names.push_back(backend.name);
    // Compares the order as well as the names, so adding or moving a backend has to be matched
    // here.
    EXPECT_EQ(names, (std::vector<std::string_view>{"sdl", "none"}));
}

TEST(FrameWindowChoice, WithoutDisplaySdlCannotRunAndNoneIsChosen) {
    WindowEnvScope env;
    // All four are cleared because a display or driver set on the machine could let SDL run, and a
    // forced backend would bypass the choice under test.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LARCH_WINDOW"}) env.set(name, nullptr);
    const FrameWindowConfig config{.title = "t", .viewWidth = 40, .viewHeight = 20};
    EXPECT_EQ(createBackend("sdl", config), nullptr);

    std::string error;
    std::unique_ptr<FrameWindow> window = createFrameWindow(config, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->backend(), "none");
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(window->pollEvents().empty());
    // A frame without pixels is refused and not counted. The next one is 1 x 1 and brings its 4
    // bytes, so it is taken and the count is 1.
    EXPECT_FALSE(window->show(GLFrame{}));
    EXPECT_TRUE(window->show(GLFrame{1, 1, {1, 2, 3, 255}}));
    EXPECT_EQ(window->shownCount(), 1);

    // Forcing a backend that cannot run is refused, not silently replaced.
    env.set("LARCH_WINDOW", "sdl");
    EXPECT_EQ(createFrameWindow(config, &error), nullptr);
    EXPECT_NE(error.find("sdl"), std::string::npos) << error;
}

TEST(FrameWindowChoice, EnvironmentForcesTheBackend) {
    WindowEnvScope env;
    // With this driver SDL runs without a display, so the case where nothing is forced gets "sdl"
    // here, unlike in the test above.
    env.set("SDL_VIDEODRIVER", "offscreen");
    const FrameWindowConfig config{.title = "t", .viewWidth = 40, .viewHeight = 20};
    struct Case {
        const char* forced;
        const char* expected;  // null: no window
    };
    // The null in the first case clears the variable. "gl" is not in the table, so it gives no
    // window, and the error must quote the name asked for. Each window is closed at the end of its
    // turn, before the next one is made.
    for (const Case& c : std::array<Case, 4>{{{nullptr, "sdl"}, {"none", "none"}, {"sdl", "sdl"}, {"gl", nullptr}}}) {
        env.set("LARCH_WINDOW", c.forced);
        std::string error;
        std::unique_ptr<FrameWindow> window = createFrameWindow(config, &error);
        if (!c.expected) {
            EXPECT_EQ(window, nullptr);
            EXPECT_NE(error.find("\"gl\""), std::string::npos) << error;
        } else {
            ASSERT_TRUE(window) << (c.forced ? c.forced : "(unset)") << ": " << error;
            EXPECT_EQ(window->backend(), c.expected);
        }
    }
}

// An SDL window on the offscreen driver, 80 x 80 pixels, showing a 40 x 20 point view: the
// picture fills rows 20 to 59, with black bars above and below.
class SdlFrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("SDL_VIDEODRIVER", "offscreen");
        // The scale is the smaller of 80 / 40 and 80 / 20, so 2 pixels to a point. The picture is
        // then 80 x 40 pixels, and the 40 rows left over make two bars of 20.
        window = createBackend("sdl", {.title = "test", .viewWidth = 40, .viewHeight = 20, .width = 80, .height = 80});
        ASSERT_TRUE(window) << SDL_GetError();
        // Takes these events out of the queue, so that the lists the tests compare hold nothing
        // but what they pushed themselves.
        window->pollEvents();  // what SDL says about the new window
    }

    // Declared before the window, so the window is gone before the old environment comes back.
    WindowEnvScope env;
    std::unique_ptr<FrameWindow> window;
};

using Rgba = std::array<uint8_t, 4>;

// A frame in four quadrants: red, green / blue, white.
GLFrame quadrantFrame(int width, int height) {
    GLFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The middle column and row belong to the right and bottom halves. In an 80 x 40 frame
            // the left half is columns 0 to 39 and the top half rows 0 to 19.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const Rgba colour = bottom ? (right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255})
                                       : (right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255});
            std::copy(colour.begin(), colour.end(), frame.rgba.begin() + (static_cast<size_t>(y) * width + x) * 4);
        }
    }
    return frame;
}

Rgba pixelAt(const GLFrame& frame, int x, int y) {
    // Rows follow one another from the top, 4 bytes to a pixel: in a frame 80 wide, pixel (3, 1)
    // starts at (80 + 3) * 4 = 332. The point is not checked against the frame's size.
    const size_t at = (static_cast<size_t>(y) * frame.width + x) * 4;
    return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
}

TEST_F(SdlFrameWindowTest, ShowsTheFrameScaledToFitBetweenBars) {
    // A frame at twice the view's size; alpha 0 must not show through.
    GLFrame frame = quadrantFrame(80, 40);
    // Starts at 3, the alpha byte of the first pixel, and steps from pixel to pixel, leaving the
    // colours as they are.
    for (size_t i = 3; i < frame.rgba.size(); i += 4) frame.rgba[i] = 0;
    ASSERT_TRUE(window->show(frame));

    GLFrame shown = window->readBack();
    ASSERT_EQ(shown.width, 80);
    ASSERT_EQ(shown.height, 80);
    struct Probe {
        int x, y;
        Rgba rgb;
    };
    // The first two points lie in the bars. The others lie well inside a quadrant, away from edges
    // where scaling could mix colours: row 28 is row 8 of the picture, in the top half, and row 52
    // is row 32, in the bottom half.
    for (const Probe& p : std::array<Probe, 6>{{{40, 5, {0, 0, 0}},
                                                {40, 75, {0, 0, 0}},
                                                {15, 28, {255, 0, 0}},
                                                {65, 28, {0, 255, 0}},
                                                {15, 52, {0, 0, 255}},
                                                {65, 52, {255, 255, 255}}}}) {
        const Rgba got = pixelAt(shown, p.x, p.y);
        // The last byte is set to 0 on both sides, so just the colours are compared.
        EXPECT_EQ((Rgba{got[0], got[1], got[2], 0}), (Rgba{p.rgb[0], p.rgb[1], p.rgb[2], 0})) << p.x << "," << p.y;
    }

    // A frame of another size replaces the picture; a malformed one is refused.
    GLFrame grey{4, 2, std::vector<uint8_t>(4 * 2 * 4, 128)};
    ASSERT_TRUE(window->show(grey));
    // A 4 x 2 frame needs 32 bytes and this one has 7. The refusal must leave the count at 2 and
    // the grey picture in place, which the pixels read back below confirm.
    EXPECT_FALSE(window->show(GLFrame{4, 2, std::vector<uint8_t>(7, 0)}));
    EXPECT_EQ(window->shownCount(), 2);
    shown = window->readBack();
    EXPECT_EQ(pixelAt(shown, 15, 28)[0], 128);
    EXPECT_EQ(pixelAt(shown, 40, 5)[0], 0);
}

// Motion and button events keep their position in different members of the SDL union, so each kind
// is filled in separately. The window id stays 0, and the tests rely on pollEvents taking such
// events all the same.
void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST_F(SdlFrameWindowTest, MouseBecomesTouchZeroInViewPoints) {
    using Type = WindowEvent::Type;
    // With 2 pixels to a point and a bar of 20 rows, a pixel (x, y) becomes (x / 2, (y - 20) / 2).
    // So (20, 30) gives (10, 5).
    pushMouse(SDL_MOUSEMOTION, 20, 30);               // not pressed: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 40, 10);           // on the bar: no touch
    pushMouse(SDL_MOUSEBUTTONUP, 40, 10);             // no touch to end
    // The right button starts no touch, so the first four events pushed here leave nothing in the
    // list.
    pushMouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT);
    pushMouse(SDL_MOUSEBUTTONDOWN, 20, 30);           // (10, 5)
    pushMouse(SDL_MOUSEMOTION, 60, 50);               // (30, 15)
    pushMouse(SDL_MOUSEMOTION, 79, 79);               // (39.5, 29.5): beyond the picture, still moving
    pushMouse(SDL_MOUSEBUTTONUP, 0, 20);              // (0, 0)
    pushMouse(SDL_MOUSEBUTTONDOWN, 80, 60);           // (40, 20): the far corner still touches
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;  // the press is cancelled where it was
    ASSERT_EQ(SDL_PushEvent(&focus), 1);

    struct Expected {
        Type type;
        float x, y;
    };
    // Ten events go in and seven come out: four give nothing, the next five give one each, and
    // losing the focus gives two. The cancel comes before the focus event and carries the last
    // point of the touch.
    const std::vector<Expected> expected{{Type::TouchBegan, 10, 5},      {Type::TouchMoved, 30, 15},
                                         {Type::TouchMoved, 39.5, 29.5}, {Type::TouchEnded, 0, 0},
                                         {Type::TouchBegan, 40, 20},     {Type::TouchCancelled, 40, 20},
                                         {Type::FocusLost, 0, 0}};
    const std::vector<WindowEvent> events = window->pollEvents();
    // Must be an ASSERT, since the loop below indexes both lists by the same number.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].touch, 0u) << i;
        EXPECT_FLOAT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(events[i].y, expected[i].y) << i;
    }
    EXPECT_LE(events.front().timestamp, events.back().timestamp);
    EXPECT_TRUE(window->isOpen());
}

TEST_F(SdlFrameWindowTest, KeysBecomeKeyAndTextEventsAndCloseEndsTheWindow) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The second character takes two bytes in UTF-8, so the test also shows that text passes
    // through byte for byte.
    SDL_strlcpy(text.text.text, "h\xC3\xA9", sizeof(text.text.text));
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);

    const std::vector<WindowEvent> events = window->pollEvents();
    // Three events were pushed, but the close request adds none to the list; it shows in isOpen()
    // instead.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, WindowEvent::Type::KeyDown);
    // A key event carries the name of the key, while typed characters arrive as TextInput.
    EXPECT_EQ(events[0].text, "Return");
    EXPECT_EQ(events[1].type, WindowEvent::Type::TextInput);
    EXPECT_EQ(events[1].text, "h\xC3\xA9");
    EXPECT_FALSE(window->isOpen());
}

TEST_F(SdlFrameWindowTest, FocusAndTheInputMethodsCompositionBecomeEvents) {
    using Type = WindowEvent::Type;
    const auto pushWindow = [](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    const auto pushEditing = [](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTEDITING;
        SDL_strlcpy(event.edit.text, text, sizeof(event.edit.text));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushEditing("n");
    pushEditing("\xE4\xBD\xA0");
    // The empty text must come through as an event of its own: it tells the receiver that the
    // composition shown so far is gone.
    pushEditing("");
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);  // no touch held: only the focus goes

    const std::vector<WindowEvent> events = window->pollEvents();
    // Each change of the composition brings its whole current text, so the second MarkedText
    // replaces the "n" and is not added to it.
    const std::vector<std::pair<Type, std::string>> expected{{Type::FocusGained, ""},
                                                             {Type::MarkedText, "n"},
                                                             {Type::MarkedText, "\xE4\xBD\xA0"},
                                                             {Type::MarkedText, ""},
                                                             {Type::FocusLost, ""}};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].first) << i;
        EXPECT_EQ(events[i].text, expected[i].second) << i;
    }
}

}  // namespace
}  // namespace platform
