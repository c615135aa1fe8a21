// The host's key router: a focused toolkit field takes typed text, Return, Backspace and the input
// method's composition; without one (or after Escape) the game's input has them.
#include "platform/ui/key_router.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

WindowEvent keyEvent(WindowEvent::Type type, std::string text) {
    WindowEvent event;
    event.type = type;
    event.text = std::move(text);
    return event;
}

class KeyRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fonts);
        windows.add(window);
        windows.makeKey(*window);
        field = makeView<TextField>({10, 10, 200, 30}, keyboard);
        field->shouldReturn = [this](TextField&) {
            ++returns;
            return true;
        };
        window->addSubview(field);
    }

    bool route(WindowEvent::Type type, std::string text) { return router.route(keyEvent(type, std::move(text))); }

    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter center{loop};
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    WindowStack windows;
    std::shared_ptr<Window> window = std::make_shared<Window>(windows.screen().bounds);
    Keyboard keyboard{windows, center, *fonts};
    std::shared_ptr<TextField> field;
    int returns = 0;
    std::vector<std::string> game;
    KeyRouter router{&keyboard, [this](const WindowEvent& event) {
                         game.push_back(std::to_string(static_cast<int>(event.type)) + ":" + event.text);
                     }};
};

using Type = WindowEvent::Type;

TEST_F(KeyRouterTest, AFocusedFieldTakesTextKeysAndTheComposition) {
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(route(Type::TextInput, "hi"));
    EXPECT_EQ(field->text(), "hi");
    // The composition shows marked; Backspace and Return belong to the input method meanwhile.
    EXPECT_TRUE(route(Type::MarkedText, "n"));
    EXPECT_TRUE(route(Type::MarkedText, "ni"));
    EXPECT_EQ(field->text(), "hini");
    ASSERT_TRUE(field->markedRange());
    EXPECT_TRUE(route(Type::KeyDown, "Backspace"));
    EXPECT_TRUE(route(Type::KeyDown, "Return"));
    EXPECT_EQ(field->text(), "hini");
    EXPECT_EQ(returns, 0);
    // Committed as typed text, over the marked text.
    EXPECT_TRUE(route(Type::TextInput, "\xE4\xBD\xA0"));
    EXPECT_TRUE(route(Type::MarkedText, ""));
    EXPECT_EQ(field->text(), "hi\xE4\xBD\xA0");
    EXPECT_FALSE(field->markedRange() && field->markedRange()->length > 0);
    EXPECT_TRUE(route(Type::KeyDown, "Backspace"));
    EXPECT_EQ(field->text(), "hi");
    // A composition given up leaves the text as it was.
    EXPECT_TRUE(route(Type::MarkedText, "x"));
    EXPECT_TRUE(route(Type::MarkedText, ""));
    EXPECT_EQ(field->text(), "hi");
    EXPECT_TRUE(route(Type::KeyDown, "Return"));
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(route(Type::KeyDown, "A"));  // letters come as text
    EXPECT_EQ(field->text(), "hi");
    EXPECT_TRUE(game.empty());

    // Escape gives the focus back; from then on the game has the keys.
    EXPECT_TRUE(route(Type::KeyDown, "Escape"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(route(Type::TextInput, "yo"));
    EXPECT_TRUE(route(Type::KeyDown, "Return"));
    EXPECT_EQ(field->text(), "hi");
    EXPECT_EQ(game, (std::vector<std::string>{"5:yo", "4:Return"}));
}

TEST_F(KeyRouterTest, WithoutAFocusedFieldTheGameHasEveryKeyAndTouchesAreNotKeys) {
    EXPECT_TRUE(route(Type::TextInput, "a"));
    EXPECT_TRUE(route(Type::KeyDown, "Backspace"));
    EXPECT_TRUE(route(Type::MarkedText, "k"));
    EXPECT_FALSE(route(Type::TouchBegan, ""));
    EXPECT_FALSE(route(Type::FocusLost, ""));
    EXPECT_EQ(game, (std::vector<std::string>{"5:a", "4:Backspace", "8:k"}));
    EXPECT_EQ(field->text(), "");

    // A router without a keyboard: all to the game.
    std::vector<std::string> seen;
    KeyRouter bare(nullptr, [&](const WindowEvent& event) { seen.push_back(event.text); });
    EXPECT_TRUE(bare.route(keyEvent(Type::TextInput, "z")));
    EXPECT_EQ(seen, (std::vector<std::string>{"z"}));
}

}  // namespace
}  // namespace platform::ui
