// The window's keys on a virtual X server, as a host hands them on: xdotool types into an SDL
// window, and the key router gives text, Return, Backspace and the input method's composition to
// a focused toolkit field, else to the game's input. Focus changes arrive as events; a press held
// across a loss is cancelled, which the SDL window tests push as events.
#include "tests/tools/larch-player/window_test_support.h"
#include "tests/support/pump.h"

#include "platform/ui/key_router.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/text_field.h"
#include "platform/window/frame_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace larch::testing;
using Type = platform::WindowEvent::Type;
namespace ui = platform::ui;

// Sets an environment variable for the test and puts the old value back.
class EnvSetting {
public:
    EnvSetting(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvSetting() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class WindowedKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        xdotool = findProgram("xdotool");
        ASSERT_FALSE(xdotool.empty()) << "xdotool is missing beside Xvfb (scripts/install-deps.sh installs both)";
        ASSERT_NO_FATAL_FAILURE(screen.start());
        settings.push_back(std::make_unique<EnvSetting>("DISPLAY", screen.display.substr(std::string("DISPLAY=").size())));
        settings.push_back(std::make_unique<EnvSetting>("LARCH_WINDOW", "sdl"));
        settings.push_back(std::make_unique<EnvSetting>("SDL_VIDEODRIVER", "x11"));
        window = open("larch-keys");
        ASSERT_TRUE(window);
        ASSERT_TRUE(fonts);
        windows.add(root);
        windows.makeKey(*root);
        field = ui::makeView<ui::TextField>({10, 10, 200, 30}, keyboard);
        field->shouldReturn = [this](ui::TextField&) {
            ++returns;
            return true;
        };
        root->addSubview(field);
    }

    std::unique_ptr<platform::FrameWindow> open(const std::string& title) {
        std::string error;
        auto made = platform::createFrameWindow({.title = title, .viewWidth = 320, .viewHeight = 240}, &error);
        EXPECT_TRUE(made) << error;
        if (made) {
            EXPECT_EQ(made->backend(), "sdl");
        }
        return made;
    }

    int xdo(std::vector<std::string> args) {
        args.insert(args.begin(), xdotool);
        return runToEnd(args, {});
    }

    // Polls the window, routing its keys, until `done` holds or the pump's limit passes.
    bool pumpUntil(const std::function<bool()>& done) {
        return larch::testing::pumpUntil(
            [this] {
                for (const platform::WindowEvent& event : window->pollEvents()) {
                    events.push_back(event.type);
                    router.route(event);
                }
            },
            done);
    }

    bool seen(Type type) const { return std::find(events.begin(), events.end(), type) != events.end(); }

    std::string xdotool;
    VirtualDisplay screen;
    std::vector<std::unique_ptr<EnvSetting>> settings;
    std::unique_ptr<platform::FrameWindow> window;
    std::vector<Type> events;

    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter center{loop};
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    ui::WindowStack windows;
    std::shared_ptr<ui::Window> root = std::make_shared<ui::Window>(windows.screen().bounds);
    ui::Keyboard keyboard{windows, center, *fonts};
    std::shared_ptr<ui::TextField> field;
    int returns = 0;
    std::string game;
    ui::KeyRouter router{&keyboard, [this](const platform::WindowEvent& event) {
                             // The game's own input reads text, Return and the composition; other keys it leaves.
                             if (event.type == Type::TextInput) game += event.text;
                             else if (event.type == Type::MarkedText) game += "[" + event.text + "]";
                             else if (event.text == "Return") game += "<Return>";
                         }};
};

TEST_F(WindowedKeysTest, KeysReachTheFocusedFieldElseTheGameAndFocusEventsArrive) {
    ASSERT_EQ(xdo({"search", "--sync", "--name", "^larch-keys$", "windowfocus", "--sync"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return seen(Type::FocusGained); }));

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_EQ(xdo({"type", "--delay", "30", "hi"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "hi"; })) << field->text();
    ASSERT_EQ(xdo({"key", "BackSpace"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "h"; })) << field->text();
    ASSERT_EQ(xdo({"key", "Return"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return returns == 1; }));

    // No input method runs on the virtual server: its composition comes as SDL hands it over.
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    SDL_strlcpy(editing.edit.text, "ni", sizeof(editing.edit.text));
    ASSERT_EQ(SDL_PushEvent(&editing), 1);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "hni"; })) << field->text();
    ASSERT_TRUE(field->markedRange());
    ASSERT_EQ(xdo({"type", "--delay", "30", "o"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "ho"; })) << field->text();
    EXPECT_EQ(game, "");

    // Without a focused field the game has them.
    ASSERT_EQ(xdo({"key", "Escape"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return !field->isFirstResponder(); }));
    ASSERT_EQ(xdo({"type", "--delay", "30", "yo"}), 0);
    ASSERT_EQ(xdo({"key", "Return"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return game == "yo<Return>"; })) << game;
    ASSERT_EQ(SDL_PushEvent(&editing), 1);
    ASSERT_TRUE(pumpUntil([&] { return game == "yo<Return>[ni]"; })) << game;
    EXPECT_EQ(field->text(), "ho");
}

TEST_F(WindowedKeysTest, FocusGoesToAnotherWindowAndComesBack) {
    ASSERT_EQ(xdo({"search", "--sync", "--name", "^larch-keys$", "windowfocus", "--sync"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return seen(Type::FocusGained); }));

    const std::unique_ptr<platform::FrameWindow> other = open("larch-other");
    ASSERT_TRUE(other);
    ASSERT_EQ(xdo({"search", "--sync", "--name", "^larch-other$", "windowfocus", "--sync"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return seen(Type::FocusLost); }));
    ASSERT_EQ(xdo({"search", "--sync", "--name", "^larch-keys$", "windowfocus", "--sync"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return std::count(events.begin(), events.end(), Type::FocusGained) == 2; }));

    std::vector<Type> focus;
    for (Type type : events)
        if (type == Type::FocusGained || type == Type::FocusLost) focus.push_back(type);
    EXPECT_EQ(focus, (std::vector<Type>{Type::FocusGained, Type::FocusLost, Type::FocusGained}));
}

}  // namespace
