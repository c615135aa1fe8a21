// The toolkit's windows over a running game: the frame shows the game and a pop-up, a tap on the
// pop-up's button reaches the button and one beside it reaches the game, the picture is rendered
// and uploaded only when the windows change, and the GL state record matches GL after the
// overlay drew. The root view's board and console button are toolkit views of the same overlay.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/engine/gl/gl_state_check.h"
#include "tests/support/pump.h"
#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

#include "engine/core/ios/fps_board.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/window_presenter.h"
#include "engine/core/ios/root_view.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_state.h"
#include "engine/services/textinput/keyboard_bar.h"
#include "engine/services/textinput/keyboard_driver.h"
#include "engine/services/textinput/text_input.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"
#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/visible_part.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace larch::playertest {
namespace {

namespace ui = platform::ui;

// The screen, in points at one pixel per point.
constexpr float kOverlayWidth = 200;
constexpr float kOverlayHeight = 150;

using Pixel = std::array<int, 4>;

// Colours within a few steps of each other (the overlay's blending rounds).
bool near(const Pixel& a, const Pixel& b) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 3) return false;
    return true;
}

std::string text(const Pixel& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// The first view of the dump (depth first) for which `match` holds, or null.
const nlohmann::json* findView(const nlohmann::json& tree, const std::function<bool(const nlohmann::json&)>& match) {
    if (match(tree)) return &tree;
    if (const auto children = tree.find("subviews"); children != tree.end()) {
        for (const nlohmann::json& child : *children)
            if (const nlohmann::json* found = findView(child, match)) return found;
    }
    return nullptr;
}

// The recorded fields the overlay touches, as one line.
std::string recordText(const GLState& s) {
    std::ostringstream out;
    out << "unit " << s.activeUnit << " array " << s.arrayBuffer << " fb " << s.framebuffer << " program " << s.program
        << " texture " << s.textureTarget << ":" << s.texture << " caps";
    for (uint8_t cap : s.capabilities) out << " " << int{cap};
    out << " blend " << s.blendSrcRGB << " " << s.blendDstRGB << " " << s.blendSrcAlpha << " " << s.blendDstAlpha;
    out << " mask";
    for (uint8_t m : s.colorMaskValue) out << " " << int{m};
    out << " viewport";
    for (GLint v : s.viewportBox) out << " " << v;
    out << " scissor";
    for (GLint v : s.scissorBox) out << " " << v;
    out << " cull " << s.cullFaceMode;
    for (size_t i = 0; i < 2 && i < s.vertexAttribs.size(); ++i) {
        const GLVertexAttrib& a = s.vertexAttribs[i];
        out << " attrib" << i << " " << int{a.enabled} << " " << a.size << " " << a.type << " " << a.stride << " "
            << a.pointer;
    }
    return out.str();
}

class OverlayPlayerTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        environment.screen = {kOverlayWidth, kOverlayHeight, 1};
        windows.setScreen({ui::Rect{0, 0, kOverlayWidth, kOverlayHeight}, 1, ui::Orientation::LandscapeRight, {}});
        environment.windows = &windows;
    }

    void TearDown() override {
        LarchNativeFixture::TearDown();
        FPSBoardIos::destroy();
    }

    // The game: a WebGL screen canvas cleared to blue every frame, its touches recorded as
    // "touch:TYPE:XS:YS" in stage units (here screen points).
    void startBlueGame() {
        // The board would change the overlay every frame; the test that wants it turns it on.
        if (!facade) makeFacade();
        facade->config().setShowFPS(false);
        startGame(1);
        view->layer().sink().setKeepFrames(true);
        js("larch_native.setCanvasWidth(200); larch_native.setCanvasHeight(150);"
           "larch_native.setCanvasStyleWidth(200); larch_native.setCanvasStyleHeight(150);"
           "var gl = null;"
           "function frame() {"
           "  if (!gl) {"
           "    gl = larch_native.WebGLRenderingContext.create(false);"
           "    gl.drawToDrawingBuffer(); gl.setCanvasWidth(200); gl.setCanvasHeight(150);"
           "  }"
           "  gl.clearColor(0, 0, 1, 1); gl.clear(0x4000);"
           "  larch_native.setOnUpdate(frame);"
           "}"
           "larch_native.setOnUpdate(frame);"
           "larch_native.onTouch = function(type, ids, xs, ys) {"
           "  record('touch:' + type + ':' + xs.join() + ':' + ys.join());"
           "};");
    }

    // A red pop-up at (20, 20, 80, 60) with a green button at (10, 10, 40, 20) inside it.
    void showPopup() {
        popup = ui::makeView<ui::Window>({20, 20, 80, 60});
        popup->setBackgroundColor({1, 0, 0, 1});
        button = ui::makeView<ui::Button>({10, 10, 40, 20});
        button->setBackgroundColor({0, 1, 0, 1});
        button->setTitle("OK");
        button->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++buttonTaps; });
        popup->addSubview(button);
        windows.add(popup);
    }

    // A phone's portrait screen and a game with the engine's own text input, without the board;
    // its text input, null when the game has none.
    TextInput* startPortraitTextInputGame() {
        environment.screen = {320, 480, 1};
        windows.setScreen({ui::Rect{0, 0, 320, 480}, 1, ui::Orientation::Portrait, {}});
        environment.systems = std::make_shared<PlayerSystems>();
        makeFacade().config().setShowFPS(false);
        startGame(1);
        return context().textInputSystem.get();
    }

    // Each finding of the screen check about the view `id` fails the test; the screen is kept as
    // <name>.png in the folder LARCH_TEST_PICTURES names, when it names one.
    void checkScreenAbout(const std::string& id, const std::string& name) {
        const auto findings = ui::testing::checkShownScreen(windows, overlay().fonts(), overlay().images());
        for (const std::string& finding : ui::testing::findingsAbout(findings, {id})) ADD_FAILURE() << finding;
        if (const char* pictures = std::getenv("LARCH_TEST_PICTURES")) {
            const ui::Renderer renderer(overlay().fonts(), overlay().images());
            ui::Renderer::writePng(renderer.renderScreen(windows), std::string(pictures) + "/" + name + ".png");
        }
    }

    PlayerOverlay& overlay() { return *player().overlay(); }

    // The last presented frame's pixel at a screen point.
    Pixel pixel(int x, int y) {
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return {-1, -1, -1, -1};
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }

    std::vector<std::string> touches() {
        std::vector<std::string> out;
        for (std::string& line : records())
            if (line.rfind("touch:", 0) == 0) out.push_back(std::move(line));
        return out;
    }

    ui::WindowStack windows;
    std::shared_ptr<ui::Window> popup;
    std::shared_ptr<ui::Button> button;
    int buttonTaps = 0;
};

TEST_F(OverlayPlayerTest, TheFrameShowsTheGameUnderThePopupAndTapsFindTheirTarget) {
    startBlueGame();
    showPopup();
    ASSERT_EQ(runFrames(3), 3);
    ASSERT_EQ(view->layer().sink().lastFrame().width, 200);

    const Pixel blue{0, 0, 255, 255};
    EXPECT_TRUE(near(pixel(180, 20), blue)) << text(pixel(180, 20));
    EXPECT_TRUE(near(pixel(5, 140), blue)) << text(pixel(5, 140));
    EXPECT_TRUE(near(pixel(25, 25), (Pixel{255, 0, 0, 255}))) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(95, 75), (Pixel{255, 0, 0, 255}))) << text(pixel(95, 75));
    EXPECT_TRUE(near(pixel(32, 32), (Pixel{0, 255, 0, 255}))) << text(pixel(32, 32));
    // Just outside the pop-up the game shows.
    EXPECT_TRUE(near(pixel(101, 81), blue)) << text(pixel(101, 81));

    // On the button: the button has it, the game sees nothing.
    EXPECT_TRUE(overlay().tap({50, 40}));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_TRUE(touches().empty());
    // On the pop-up beside the button: the pop-up takes it, the button does not.
    EXPECT_TRUE(overlay().tap({90, 70}));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_TRUE(touches().empty());
    // Beside the pop-up: the game's touch handler has it, in its stage units.
    EXPECT_FALSE(overlay().tap({150, 60}));
    EXPECT_EQ(buttonTaps, 1);
    const std::vector<std::string> seen = touches();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "touch:0:150:60");
    EXPECT_EQ(seen[1], "touch:1:150:60");
}

// The host's windows turn (a full-screen page that prefers another orientation): on the status-bar
// change the engine reads the turned screen from them, and its view and frames turn with it.
TEST_F(OverlayPlayerTest, TheGameTurnsWithTheScreenOfTheWindowsOverIt) {
    startBlueGame();
    ASSERT_TRUE(larch::testing::pumpUntil([&] { runFrames(1); },
                                          [&] { return view->layer().sink().lastFrame().width == 200; }))
        << view->layer().sink().lastFrame().width;
    windows.setScreen({ui::Rect{0, 0, kOverlayHeight, kOverlayWidth}, 1, ui::Orientation::Portrait, {}});
    notifications.post(platform::kDidChangeStatusBarFrameNotification);
    ASSERT_TRUE(larch::testing::pumpUntil(
        [&] {
            loop.runUntilIdle();
            runFrames(1);
        },
        [&] { return view->layer().sink().lastFrame().width == 150; }))
        << view->layer().sink().lastFrame().width;
    EXPECT_EQ(view->layer().sink().lastFrame().height, 200);
    EXPECT_EQ(player().screenRecord().statusBarOrientation(), kOrientationPortrait);
    EXPECT_EQ(player().screenRecord().boundsWidth(), 150);
    EXPECT_EQ(player().screenRecord().boundsHeight(), 200);
    EXPECT_EQ(player().eaglView()->frame(), (ui::Rect{0, 0, 150, 200}));
}

// The keyboard moves the game's container up: the game's picture goes up with it, black below,
// while the windows over it stay where they are on the screen.
TEST_F(OverlayPlayerTest, TheGamesPictureMovesWithItsContainerOverTheKeyboard) {
    startBlueGame();
    showPopup();
    ASSERT_EQ(runFrames(2), 2);
    const Pixel blue{0, 0, 255, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(near(pixel(150, 140), blue)) << text(pixel(150, 140));

    player().offsetForKeyBoard(-40);
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(overlay().glViewRect().origin.y, -40);
    EXPECT_TRUE(near(pixel(150, 100), blue)) << text(pixel(150, 100));
    EXPECT_TRUE(near(pixel(150, 115), black)) << text(pixel(150, 115));
    EXPECT_TRUE(near(pixel(150, 149), black)) << text(pixel(150, 149));
    EXPECT_TRUE(near(pixel(25, 25), red)) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(95, 75), red)) << text(pixel(95, 75));
    EXPECT_TRUE(near(pixel(101, 81), blue)) << text(pixel(101, 81));
    // A touch on the moved picture reaches the game at the point it shows there.
    EXPECT_FALSE(overlay().tap({150, 60}));
    const std::vector<std::string> seen = touches();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "touch:0:150:100");

    player().offsetForKeyBoard(0);
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_TRUE(near(pixel(150, 140), blue)) << text(pixel(150, 140));
    EXPECT_TRUE(near(pixel(25, 25), red)) << text(pixel(25, 25));
}

TEST_F(OverlayPlayerTest, TouchesThatBeginOnThePopupStayWithItAndOthersGoToTheGame) {
    startBlueGame();
    showPopup();
    ASSERT_EQ(runFrames(1), 1);
    // A drag from the button out over the game ends outside it: no tap, and the game sees none of it.
    EXPECT_TRUE(overlay().drag({50, 40}, {180, 120}));
    EXPECT_EQ(buttonTaps, 0);
    EXPECT_TRUE(touches().empty());
    // A second finger while the first is on the button goes to the game.
    const std::vector<TouchPoint> first = {{7, 50, 40, 1.0}};
    const std::vector<TouchPoint> second = {{8, 150, 60, 1.0}};
    overlay().touchesBegan(first);
    overlay().touchesBegan(second);
    overlay().touchesEnded(second);
    overlay().touchesEnded(first);
    EXPECT_EQ(buttonTaps, 1);
    const std::vector<std::string> seen = touches();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "touch:0:150:60");
    EXPECT_EQ(seen[1], "touch:1:150:60");
}

TEST_F(OverlayPlayerTest, ThePictureIsRenderedAndUploadedOnlyWhenTheWindowsChange) {
    startBlueGame();
    ASSERT_EQ(runFrames(2), 2);
    // No window shown: nothing rendered, uploaded or drawn.
    EXPECT_EQ(overlay().compositor().version(), 0u);
    EXPECT_EQ(overlay().drawer().uploadCount(), 0);
    EXPECT_EQ(overlay().drawer().drawCount(), 0);

    showPopup();
    ASSERT_EQ(runFrames(3), 3);
    EXPECT_EQ(overlay().compositor().version(), 1u);
    EXPECT_EQ(overlay().drawer().uploadCount(), 1);
    EXPECT_EQ(overlay().drawer().drawCount(), 3);

    // A tap that changes no look (a press shows no highlight art here) keeps the picture.
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(overlay().drawer().uploadCount(), 1);

    popup->setBackgroundColor({1, 1, 0, 1});
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(overlay().compositor().version(), 2u);
    EXPECT_EQ(overlay().drawer().uploadCount(), 2);
    EXPECT_TRUE(near(pixel(25, 25), (Pixel{255, 255, 0, 255}))) << text(pixel(25, 25));

    popup->setHidden(true);
    const int draws = overlay().drawer().drawCount();
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(overlay().drawer().drawCount(), draws);
    EXPECT_EQ(overlay().drawer().uploadCount(), 2);
    EXPECT_TRUE(near(pixel(25, 25), (Pixel{0, 0, 255, 255}))) << text(pixel(25, 25));
}

TEST_F(OverlayPlayerTest, TheGLStateRecordMatchesGLAfterTheOverlay) {
    startBlueGame();
    showPopup();
    ASSERT_EQ(runFrames(2), 2);

    player().enterEAGLContext();
    gl().makeCurrent();
    // The game leaves GL in a state unlike the overlay's in every piece the overlay touches.
    GLProgram program = GLProgramBuilder("Game")
                            .vertex("attribute vec4 a_position; void main() { gl_Position = a_position; }")
                            .fragment("precision mediump float; void main() { gl_FragColor = vec4(1.0); }")
                            .attribute(0, "a_position")
                            .build();
    ASSERT_TRUE(program);
    const GLuint buffer = GLState::genBuffer();
    const GLuint texture = GLState::genTexture();
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::useProgram(program.name());
    GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
    GLState::bufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    GLState::enableVertexAttribArray(0);
    GLState::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(4));
    GLState::disableVertexAttribArray(1);
    GLState::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 8, reinterpret_cast<const void*>(8));
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::activeTexture(GL_TEXTURE2);
    GLState::enable(GL_SCISSOR_TEST);
    GLState::scissor(3, 4, 20, 10);
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_FRONT_AND_BACK);
    GLState::enable(GL_DEPTH_TEST);
    GLState::enable(GL_STENCIL_TEST);
    GLState::disable(GL_BLEND);
    GLState::blendFuncSeparate(GL_ONE, GL_ZERO, GL_DST_COLOR, GL_ONE);
    GLState::viewport(1, 2, 30, 40);
    GLState::colorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Kept by GL alone, not by the record.
    glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::current->unpackAlignment = 1;
    popup->setBackgroundColor({1, 0, 1, 1});  // a new picture: the draw uploads it

    const gltest::SyncCheck check{.textureUnit = 0};
    ASSERT_EQ(gltest::syncDifferences(*gl().state(), check), std::vector<std::string>{});
    const std::string before = recordText(*gl().state());
    const int draws = overlay().drawer().drawCount();
    const int uploads = overlay().drawer().uploadCount();
    overlay().drawOver(gl());
    EXPECT_EQ(overlay().drawer().drawCount(), draws + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(gltest::syncDifferences(*gl().state(), check), std::vector<std::string>{});
    EXPECT_EQ(recordText(*gl().state()), before);
    // The texture bound on unit 0 is the game's again.
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    GLint equation[2] = {};
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation[0]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equation[1]);
    EXPECT_EQ(equation[0], GL_FUNC_SUBTRACT);
    EXPECT_EQ(equation[1], GL_FUNC_REVERSE_SUBTRACT);
    EXPECT_EQ(overlay().drawer().uploadCount(), uploads + 1);

    glBlendEquation(GL_FUNC_ADD);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLState::current->unpackAlignment = 4;

    GLState::bindFramebuffer(GL_FRAMEBUFFER, gl().getDefaultFramebuffer());
    glDeleteFramebuffers(1, &framebuffer);
    GLState::deleteTexture(texture);
    GLState::deleteBuffer(buffer);
    player().exitEAGLContext();
}

TEST_F(OverlayPlayerTest, TheRootViewsBoardAndConsoleButtonAreToolkitViews) {
    startBlueGame();
    LarchRTRootView& root = *player().rootView();
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_TRUE(overlay().rootViewOverlay().window()->hidden());

    root.setFPSBoardEnable(true);
    root.jsConsoleCreateButton(std::make_shared<int>(0));
    FPSBoardIos::sendFpsLog("a line\n", 2);
    ASSERT_EQ(runFrames(2), 2);
    const ui::Window& window = *overlay().rootViewOverlay().window();
    EXPECT_FALSE(window.hidden());
    const nlohmann::json tree = ui::dumpTree(window);
    const nlohmann::json* fps = findView(tree, [](const nlohmann::json& v) {
        return v.value("kind", "") == "Label" && v.value("text", "").rfind("FPS: ", 0) == 0;
    });
    ASSERT_NE(fps, nullptr) << tree.dump(1);
    const nlohmann::json* line = findView(tree, [](const nlohmann::json& v) {
        return v.value("kind", "") == "Label" && v.value("text", "") == "a line";
    });
    ASSERT_NE(line, nullptr) << tree.dump(1);
    EXPECT_EQ(line->value("textColor", ""), "#FF0000FF");
    const nlohmann::json* consoleButton = findView(tree, [](const nlohmann::json& v) {
        return v.value("kind", "") == "Button" && v.value("title", "") == "JSConsole";
    });
    ASSERT_NE(consoleButton, nullptr) << tree.dump(1);

    // The button shows the console; dragging it moves it and shows or hides nothing.
    const ui::Rect frame = root.jsConsoleButton()->frame;
    const ui::Point centre{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    EXPECT_TRUE(near(pixel(static_cast<int>(centre.x), static_cast<int>(frame.origin.y + 3)), (Pixel{0, 106, 178, 255})))
        << text(pixel(static_cast<int>(centre.x), static_cast<int>(frame.origin.y + 3)));
    EXPECT_TRUE(overlay().tap(centre));
    EXPECT_FALSE(root.jsConsoleViewHidden());
    EXPECT_TRUE(overlay().drag(centre, {centre.x - 30, centre.y - 20}));
    EXPECT_FALSE(root.jsConsoleViewHidden());
    EXPECT_FLOAT_EQ(root.jsConsoleButton()->frame.origin.x, frame.origin.x - 30);
    EXPECT_FLOAT_EQ(root.jsConsoleButton()->frame.origin.y, frame.origin.y - 20);
    EXPECT_TRUE(touches().empty());

    // The board's labels take no touches: the game has them.
    EXPECT_FALSE(overlay().tap({2, 2}));
    EXPECT_FALSE(touches().empty());

    FPSBoardIos::destroy();
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(findView(ui::dumpTree(window), [](const nlohmann::json& v) { return v.value("kind", "") == "Label"; }),
              nullptr);
}

TEST_F(OverlayPlayerTest, TheTextInputsBoxIsAToolkitViewThatKeepsItsTouches) {
    environment.systems = std::make_shared<PlayerSystems>();  // the engine's own text input
    makeFacade().config().setShowFPS(false);
    startGame(1);
    TextInput* input = context().textInputSystem.get();
    ASSERT_NE(input, nullptr);
    input->show(1, 3, R"({"x":10,"y":20,"w":120,"h":30,"text":"名字","font_size":16})");
    loop.runUntilIdle();
    LarchRTRootView& root = *player().rootView();
    ASSERT_EQ(root.inputViews().size(), 1u);

    overlay().rootViewOverlay().sync();
    const ui::Window& window = *overlay().rootViewOverlay().window();
    EXPECT_FALSE(window.hidden());
    const nlohmann::json tree = ui::dumpTree(window);
    const nlohmann::json* text = findView(tree, [](const nlohmann::json& v) {
        return v.value("kind", "") == "Label" && v.value("text", "") == "名字";
    });
    ASSERT_NE(text, nullptr) << tree.dump(1);
    EXPECT_EQ(text->value("fontSize", 0.0), 16.0);

    // The box keeps a tap on it from the game.
    const ui::Rect frame = root.inputViews()[0]->frame;
    EXPECT_TRUE(overlay().tap({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2}));
    input->hide();
    loop.runUntilIdle();
    overlay().rootViewOverlay().sync();
    EXPECT_TRUE(window.hidden());
}

// The label among `view` and the views under it whose text is `text`, or null.
const ui::Label* findLabel(const ui::View& view, std::string_view text) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() == text) return label;
    for (const std::shared_ptr<ui::View>& child : view.subviews())
        if (const ui::Label* found = findLabel(*child, text)) return found;
    return nullptr;
}

// A box the keyboard covers goes up with the game's container, drawn on the moved picture.
TEST_F(OverlayPlayerTest, ABoxTheKeyboardCoversGoesUpWithTheGame) {
    environment.systems = std::make_shared<PlayerSystems>();  // the engine's own text input
    startBlueGame();
    TextInput* input = context().textInputSystem.get();
    ASSERT_NE(input, nullptr);
    input->show(1, 3, R"({"x":10,"y":110,"w":120,"h":30,"text":"abc","font_size":16,"font_color":16777215})");
    loop.runUntilIdle();
    ASSERT_EQ(runFrames(2), 2);
    // Editing, the box has the keyboard, which covers it: the container went up.
    const double moved = overlay().glViewRect().origin.y;
    ASSERT_LT(moved, -30);
    const ui::Label* label = findLabel(*overlay().rootViewOverlay().window(), "abc");
    ASSERT_NE(label, nullptr);
    const ui::Rect box = label->superview()->convertRect(label->superview()->bounds(), nullptr);
    EXPECT_EQ(box.origin.y, 110 + moved);
    const auto whiteIn = [this](int top) {
        int white = 0;
        for (int y = top; y < top + 30; ++y)
            for (int x = 10; x < 130; ++x) white += near(pixel(x, y), Pixel{255, 255, 255, 255}) ? 1 : 0;
        return white;
    };
    EXPECT_GT(whiteIn(static_cast<int>(box.origin.y)), 0) << "the box's text shows where it went";
    EXPECT_TRUE(near(pixel(150, static_cast<int>(box.origin.y) + 15), Pixel{0, 0, 255, 255}));
    EXPECT_EQ(whiteIn(110), 0);
}


TEST_F(OverlayPlayerTest, AMultiLineBoxStartsItsTextAtTheTopOfItsFrame) {
    TextInput* input = startPortraitTextInputGame();
    ASSERT_NE(input, nullptr);
    input->show(2, 5, R"({"x":20,"y":40,"w":200,"h":150,"text":"MMMM","font_size":16,"font_color":16777215})");
    overlay().rootViewOverlay().sync();
    const ui::Window& window = *overlay().rootViewOverlay().window();
    const ui::Label* label = findLabel(window, "MMMM");
    ASSERT_NE(label, nullptr) << ui::dumpTree(window).dump(1);
    ASSERT_NE(label->superview(), nullptr);
    const ui::Rect box = label->superview()->convertRect(label->superview()->bounds(), nullptr);
    // The glyphs' rows, read from the picture.
    const ui::Renderer renderer(overlay().fonts(), overlay().images());
    const ui::RgbaPixels picture = renderer.renderScreen(windows);
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = static_cast<int>(box.origin.x); x < static_cast<int>(box.maxX()); ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 4;
            if (picture.pixels[i] > 128 && picture.pixels[i + 1] > 128 && picture.pixels[i + 2] > 128) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
    }
    ASSERT_GE(top, 0) << "no text drawn";
    // A text view's first line: its top inset and line spacing take it a fifth of the font size
    // above the frame's top, the glyphs within the line's height below.
    EXPECT_GE(top, box.origin.y - 16 / 5.0 - 1);
    EXPECT_LE(bottom, box.origin.y + fontLineHeight(16)) << "box " << box.origin.y << ".." << box.maxY();
}

// Typed past its height, a text box or the keyboard bar's text view keeps the end being typed in
// view, as a phone's text view scrolls to the caret, whether the lines end at line breaks or wrap
// at the view's width; the bar grows with its lines up to its limit. The bar's button stands
// behind its divider.
TEST_F(OverlayPlayerTest, TextTypedPastTheHeightOfABoxOrTheBarShowsItsEnd) {
    TextInput* input = startPortraitTextInputGame();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->keyboard(), nullptr);
    KeyboardDriver driver(*input->keyboard());
    struct Case {
        const char* name;
        int type;
        const char* data;
        const char* id;
    };
    const Case cases[] = {
        // Clear, the box shows its text on the game: white stands out from the screen's black here.
        {"multi-line box", 2, R"({"x":20,"y":40,"w":200,"h":60,"font_size":16,"font_color":16777215})", "larch.inputBox"},
        {"keyboard bar", 3, R"({"multiple":true,"confirmType":"send"})", "larch.keyboardBar"},
    };
    // One long line typed without a return wraps onto more lines than the bar's limit of 5.
    std::string longLine;
    for (int i = 0; i < 24; ++i) longLine += "word" + std::to_string(i) + " ";
    longLine += "最后几个字 typed end";
    const std::string texts[] = {"line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9 typed end",
                                 longLine};
    const ui::Rect screen{0, 0, 320, 480};
    for (const Case& c : cases) {
        for (size_t t = 0; t < std::size(texts); ++t) {
            const std::string& typed = texts[t];
            SCOPED_TRACE(std::string(c.name) + ", text " + std::to_string(t));
            input->show(c.type, 4, c.data);
            ASSERT_TRUE(driver.type(typed));
            overlay().rootViewOverlay().sync();
            const ui::Window& window = *overlay().rootViewOverlay().window();
            const ui::Label* label = findLabel(window, typed);
            ASSERT_NE(label, nullptr) << ui::dumpTree(window).dump(1);
            // The last line sits at the bottom of what shows; the first ones went up out of view.
            const std::optional<ui::Rect> shown = ui::visibleScreenRect(*label, screen);
            ASSERT_TRUE(shown);
            const ui::Rect whole = label->convertRect(label->bounds(), nullptr);
            EXPECT_NEAR(whole.maxY(), shown->maxY(), 0.5);
            EXPECT_LT(whole.origin.y, shown->origin.y - 40);
            // Nothing of the text is cut where the player could not scroll to it.
            checkScreenAbout(c.id, "overlay-typed-" + std::to_string(c.type) + "-" + std::to_string(t));
            if (c.type != 3) {
                input->hide();
                continue;
            }
            // Past 5 lines the bar stops growing, its bottom on the keyboard.
            const KeyboardBar& bar = *input->bar();
            EXPECT_FLOAT_EQ(bar.textView().frame.size.height, std::ceil(fontLineHeight(18) * 5));
            EXPECT_FLOAT_EQ(bar.frame.maxY(), static_cast<float>(bar.keyboardY()));
            // The divider: 1 point wide at the button's left edge, 5 points in from top and bottom.
            const ui::Renderer renderer(overlay().fonts(), overlay().images());
            const ui::RgbaPixels picture = renderer.renderScreen(windows);
            const auto at = [&](double x, double y) {
                const size_t i =
                    (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 4;
                return Pixel{picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2], picture.pixels[i + 3]};
            };
            const double lineX = bar.frame.origin.x + bar.sendButton().frame.origin.x;
            const double middleY = bar.frame.origin.y + bar.frame.size.height / 2;
            EXPECT_TRUE(near(at(lineX, middleY), (Pixel{194, 194, 194, 255}))) << text(at(lineX, middleY));
            EXPECT_TRUE(near(at(lineX + 2, middleY), (Pixel{255, 255, 255, 255}))) << text(at(lineX + 2, middleY));
            EXPECT_TRUE(near(at(lineX, bar.frame.origin.y + 3), (Pixel{255, 255, 255, 255})))
                << text(at(lineX, bar.frame.origin.y + 3));
            // The button sends the text and the bar goes, as the player taps it.
            EXPECT_TRUE(ui::testing::tapView(windows, "larch.keyboardBar.sendButton",
                                             [this](ui::Point p) { return overlay().tap(p); }));
            EXPECT_TRUE(player().rootView()->inputViews().empty());
        }
    }
}

// A line longer than a one-line box or the bar's field is scrolled sideways to its end, as a
// phone's text field keeps the caret in view, left- or right-aligned and in dots for a password; a
// short line shows in the frame as it is.
TEST_F(OverlayPlayerTest, ALineLongerThanAOneLineBoxOrTheBarShowsItsEnd) {
    TextInput* input = startPortraitTextInputGame();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->keyboard(), nullptr);
    KeyboardDriver driver(*input->keyboard());
    struct Case {
        const char* name;
        int type;
        const char* data;
        const char* id;
        bool dots;
    };
    const Case cases[] = {
        {"one-line box", 1, R"({"x":20,"y":40,"w":200,"h":30,"maxLength":200,"font_size":16,"font_color":16777215})", "larch.inputBox",
         false},
        {"right-aligned box", 1,
         R"({"x":20,"y":40,"w":200,"h":30,"maxLength":200,"font_size":16,"font_color":16777215,"textAlign":"right"})",
         "larch.inputBox", false},
        {"password box", 1,
         R"({"x":20,"y":40,"w":200,"h":30,"maxLength":200,"font_size":16,"font_color":16777215,"inputType":"password"})",
         "larch.inputBox", true},
        {"keyboard bar", 3, R"({"multiple":false,"confirmType":"send"})", "larch.keyboardBar", false},
    };
    std::string longLine;
    for (int i = 0; i < 24; ++i) longLine += "word" + std::to_string(i) + " ";
    longLine += "typed end";
    const ui::Rect screen{0, 0, 320, 480};
    for (const Case& c : cases) {
        for (const std::string& typed : {std::string("short"), longLine}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(typed.size()) + " characters");
            input->show(c.type, 4, c.data);
            ASSERT_TRUE(driver.type(typed));
            overlay().rootViewOverlay().sync();
            const ui::Window& window = *overlay().rootViewOverlay().window();
            std::string drawn;
            for (size_t i = 0; i < typed.size(); ++i) drawn += c.dots ? "\u2022" : typed.substr(i, 1);
            const ui::Label* label = findLabel(window, drawn);
            ASSERT_NE(label, nullptr) << ui::dumpTree(window).dump(1);
            const std::optional<ui::Rect> shown = ui::visibleScreenRect(*label, screen);
            ASSERT_TRUE(shown);
            const ui::Rect whole = label->convertRect(label->bounds(), nullptr);
            const ui::Rect box = label->superview()->convertRect(label->superview()->bounds(), nullptr);
            // One line, as tall as the frame.
            EXPECT_NEAR(whole.size.height, box.size.height, 0.5);
            if (typed.size() < 10) {
                EXPECT_EQ(whole, box);
            } else {
                // The end shows at the frame's right edge; the start went out of view on the left.
                EXPECT_NEAR(whole.maxX(), shown->maxX(), 0.5);
                EXPECT_NEAR(shown->maxX(), box.maxX(), 0.5);
                EXPECT_LT(whole.origin.x, shown->origin.x - 40);
            }
            // Nothing of the text is cut where the player could not scroll to it.
            checkScreenAbout(c.id, "overlay-one-line-" + std::to_string(&c - cases) + "-" + std::to_string(typed.size()));
            if (c.type != 3) {
                input->hide();
                continue;
            }
            // One line has no button: the keyboard's send key sends the text and the bar goes.
            EXPECT_FALSE(ui::testing::tapView(windows, "larch.keyboardBar.sendButton",
                                              [this](ui::Point p) { return overlay().tap(p); }));
            EXPECT_TRUE(driver.pressReturn());
            EXPECT_TRUE(player().rootView()->inputViews().empty());
        }
    }
}

// A host with the application object and a plain root controller: the facade's own window lies
// over the game, its clear space passing touches to the game.
class FacadeWindowOverGameTest : public OverlayPlayerTest {
protected:
    void SetUp() override {
        OverlayPlayerTest::SetUp();
        app = std::make_unique<ui::Application>(loop, notifications, opener, windows.screen());
        environment.windows = &app->windows();
    }
    void TearDown() override {
        OverlayPlayerTest::TearDown();
        app.reset();
    }

    platform::UrlOpener opener{[](std::string_view) { return false; }};
    std::unique_ptr<ui::Application> app;
};

TEST_F(FacadeWindowOverGameTest, EmptySpaceReachesTheGameAndAButtonTheButton) {
    // In the host's order: the controller, the GL view, the start.
    auto controller = std::make_shared<ui::ViewController>();
    facade = std::make_unique<LarchNativeIOS>(environment);
    facade->initWithViewController(controller);
    view = facade->createEAGLView();
    // The player's own window is not taken for the host's.
    ASSERT_NE(facade->window(), nullptr);
    EXPECT_EQ(controller->view()->window(), facade->window().get());
    startBlueGame();
    auto ok = ui::makeView<ui::Button>({10, 10, 40, 20});
    ok->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++buttonTaps; });
    controller->view()->addSubview(ok);
    // A cover takes every touch in its frame though the window and view below it pass theirs.
    controller->view()->addSubview(ui::makeCover({120, 100, 60, 40}, {0, 0, 0, 0.4}, 1));
    ASSERT_EQ(runFrames(1), 1);

    EXPECT_TRUE(overlay().tap({30, 20}));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_TRUE(touches().empty());

    EXPECT_FALSE(overlay().tap({100, 60}));
    EXPECT_EQ(buttonTaps, 1);
    const std::vector<std::string> seen = touches();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "touch:0:100:60");
    EXPECT_EQ(seen[1], "touch:1:100:60");

    EXPECT_TRUE(overlay().tap({150, 120}));
    EXPECT_TRUE(touches().empty());
}

TEST_F(OverlayPlayerTest, WithoutAGameFrameTheWindowsArePresentedAlone) {
    makeFacade().config().setShowFPS(false);
    std::string error;
    const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    ui::ImageLibrary images(root);
    const std::shared_ptr<platform::FrameSink> sink = view->layer().sharedSink();
    sink->setKeepFrames(true);
    WindowPresenter presenter(windows, sink, *fonts, images);
    const Pixel black{0, 0, 0, 255};
    const Pixel red{255, 0, 0, 255};

    // Nothing shown yet: no frame.
    EXPECT_FALSE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(sink->presentCount(), 0);

    // Before the start.
    showPopup();
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_TRUE(near(pixel(25, 25), red)) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(32, 32), (Pixel{0, 255, 0, 255}))) << text(pixel(32, 32));
    EXPECT_TRUE(near(pixel(150, 100), black)) << text(pixel(150, 100));
    // Unchanged windows are not presented again.
    EXPECT_FALSE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(sink->presentCount(), 1);

    // The game's frames carry the windows themselves.
    startBlueGame();
    ASSERT_EQ(runFrames(2), 2);
    const int gamePresents = sink->presentCount();
    EXPECT_FALSE(presenter.afterStep(player().overlay()));
    EXPECT_TRUE(near(pixel(150, 100), (Pixel{0, 0, 255, 255}))) << text(pixel(150, 100));

    // Over a stopped game, a change shows, over the game's last picture.
    player().stop(false);
    runFrames(1);
    EXPECT_EQ(sink->presentCount(), gamePresents);
    EXPECT_FALSE(presenter.afterStep(player().overlay()));
    popup->setBackgroundColor({1, 1, 0, 1});
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_TRUE(near(pixel(25, 25), (Pixel{255, 255, 0, 255}))) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(150, 100), (Pixel{0, 0, 255, 255}))) << text(pixel(150, 100));

    // After destroy, with the GL view gone.
    facade->destroy();
    EXPECT_EQ(sink.use_count(), 2);
    view = nullptr;
    presenter.afterStep(nullptr);
    popup->setBackgroundColor({1, 1, 1, 1});
    EXPECT_TRUE(presenter.afterStep(nullptr));
    const platform::GLFrame& frame = sink->lastFrame();
    ASSERT_EQ(frame.width, 200);
    const size_t at = (25u * 200u + 25u) * 4;
    EXPECT_TRUE(near({frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]},
                     (Pixel{255, 255, 255, 255})));
    // The windows gone: the screen goes black.
    windows.remove(*popup);
    EXPECT_TRUE(presenter.afterStep(nullptr));
    EXPECT_EQ(sink->lastFrame().rgba[at], 0);
    EXPECT_FALSE(presenter.afterStep(nullptr));
}

// A game that drew once, while a window covered part of it, stays under the windows as they
// change after: where the window was, and under a translucent one, the game's picture shows.
TEST_F(OverlayPlayerTest, AGameThatDrewOnceStaysUnderTheWindowsAsTheyChange) {
    makeFacade().config().setShowFPS(false);
    std::string error;
    const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    ui::ImageLibrary images(root);
    const std::shared_ptr<platform::FrameSink> sink = view->layer().sharedSink();
    const Pixel blue{0, 0, 255, 255};
    showPopup();
    startGame(1);
    sink->setKeepFrames(true);
    WindowPresenter presenter(windows, sink, *fonts, images);
    js("larch_native.setCanvasWidth(200); larch_native.setCanvasHeight(150);"
       "larch_native.setCanvasStyleWidth(200); larch_native.setCanvasStyleHeight(150);"
       "var gl = larch_native.WebGLRenderingContext.create(false);"
       "gl.drawToDrawingBuffer(); gl.setCanvasWidth(200); gl.setCanvasHeight(150);"
       "var drawn = 0;"
       "larch_native.setOnUpdate(function () { gl.clearColor(0, 0, 1, 1); gl.clear(0x4000); drawn++; });");
    ASSERT_TRUE(framesUntil("drawn === 1"));
    presenter.afterStep(player().overlay());
    const int gamePresents = sink->presentCount();
    ASSERT_GT(gamePresents, 0);
    EXPECT_TRUE(near(pixel(25, 25), (Pixel{255, 0, 0, 255}))) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(150, 100), blue)) << text(pixel(150, 100));

    // The window goes: what it covered is the game's.
    windows.remove(*popup);
    runFrames(2);
    EXPECT_EQ(js("drawn"), "1");
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(sink->presentCount(), gamePresents + 1);
    EXPECT_TRUE(near(pixel(25, 25), blue)) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(150, 100), blue)) << text(pixel(150, 100));

    // A half-clear window comes: blended over the game, not over black.
    auto veil = ui::makeView<ui::Window>({100, 50, 60, 40});
    veil->setBackgroundColor({1, 1, 1, 0.5});
    windows.add(veil);
    runFrames(1);
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_TRUE(near(pixel(120, 70), (Pixel{128, 128, 255, 255}))) << text(pixel(120, 70));
    EXPECT_TRUE(near(pixel(25, 25), blue)) << text(pixel(25, 25));
}


// A game that drew its field once, under a text box on that field: when the keyboard covers the
// box the field's picture goes up with the box, and comes back down when editing ends.
TEST_F(OverlayPlayerTest, AGameThatDrewOnceGoesUpWithTheBoxTheKeyboardCovers) {
    environment.systems = std::make_shared<PlayerSystems>();  // the engine's own text input
    makeFacade().config().setShowFPS(false);
    std::string error;
    const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    ui::ImageLibrary images(root);
    const std::shared_ptr<platform::FrameSink> sink = view->layer().sharedSink();
    startGame(1);
    sink->setKeepFrames(true);
    WindowPresenter presenter(windows, sink, *fonts, images);
    // Blue, with a white field on rows 110..139 (GL counts rows from the bottom).
    js("larch_native.setCanvasWidth(200); larch_native.setCanvasHeight(150);"
       "larch_native.setCanvasStyleWidth(200); larch_native.setCanvasStyleHeight(150);"
       "var gl = larch_native.WebGLRenderingContext.create(false);"
       "gl.drawToDrawingBuffer(); gl.setCanvasWidth(200); gl.setCanvasHeight(150);"
       "var drawn = 0;"
       "larch_native.setOnUpdate(function () {"
       "  gl.disable(0x0C11); gl.clearColor(0, 0, 1, 1); gl.clear(0x4000);"
       "  gl.enable(0x0C11); gl.scissor(0, 10, 200, 30); gl.clearColor(1, 1, 1, 1); gl.clear(0x4000);"
       "  gl.disable(0x0C11); drawn++; });");
    ASSERT_TRUE(framesUntil("drawn === 1"));
    presenter.afterStep(player().overlay());
    // The field's rows in the column right of the box, as the screen shows them.
    const auto fieldRows = [this]() {
        std::vector<int> rows;
        for (int y = 0; y < 150; ++y)
            if (near(pixel(180, y), Pixel{255, 255, 255, 255})) rows.push_back(y);
        return rows;
    };
    const auto span = [](int first, int count) {
        std::vector<int> rows(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) rows[static_cast<size_t>(i)] = first + i;
        return rows;
    };
    ASSERT_EQ(fieldRows(), span(110, 30));

    TextInput* input = context().textInputSystem.get();
    ASSERT_NE(input, nullptr);
    input->show(1, 3, R"({"x":10,"y":110,"w":120,"h":30,"text":"abc","font_size":16,"font_color":16711680})");
    const auto stepUntilLifted = [this](const std::function<bool(float)>& lifted) {
        return larch::testing::pumpUntil([this] { loop.runUntilIdle(); runFrames(1); },
                                  [&] { return lifted(overlay().glViewRect().origin.y); });
    };
    ASSERT_TRUE(stepUntilLifted([](float y) { return y < -30; })) << "the keyboard covers the box";
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(js("drawn"), "1");
    const int moved = static_cast<int>(overlay().glViewRect().origin.y);
    EXPECT_EQ(fieldRows(), span(110 + moved, 30)) << "the field stays under the box";

    input->hide();
    ASSERT_TRUE(stepUntilLifted([](float y) { return y == 0; })) << "the container is back";
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(fieldRows(), span(110, 30));
}

// Whether the sink keeps the frames it is given (a window shows them, or shots are due) or not.
class GameFrameReadBackTest : public OverlayPlayerTest, public ::testing::WithParamInterface<bool> {};

// While windows lie over a game drawing every frame, the game's picture is kept on the GPU: the
// only frames read to the CPU are the presented ones a keeping sink asks for, where each frame
// read the game's picture back as well. When the windows change over a game that draws no more,
// its picture is read back once, and the windows are laid over it.
TEST_P(GameFrameReadBackTest, TheGamesPictureIsReadBackOnlyWhenAFrameIsComposedWithoutGL) {
    const bool keep = GetParam();
    makeFacade().config().setShowFPS(false);
    std::string error;
    const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    ui::ImageLibrary images(root);
    const std::shared_ptr<platform::FrameSink> sink = view->layer().sharedSink();
    const Pixel blue{0, 0, 255, 255};
    showPopup();
    startGame(1);
    sink->setKeepFrames(keep);
    WindowPresenter presenter(windows, sink, *fonts, images);
    js("larch_native.setCanvasWidth(200); larch_native.setCanvasHeight(150);"
       "larch_native.setCanvasStyleWidth(200); larch_native.setCanvasStyleHeight(150);"
       "var gl = larch_native.WebGLRenderingContext.create(false);"
       "gl.drawToDrawingBuffer(); gl.setCanvasWidth(200); gl.setCanvasHeight(150);"
       "var drawn = 0, drawing = true;"
       "function frame() {"
       "  larch_native.setOnUpdate(frame);"
       "  if (!drawing) return;"
       "  gl.clearColor(0, 0, 1, 1); gl.clear(0x4000); drawn++;"
       "}"
       "larch_native.setOnUpdate(frame);");
    ASSERT_TRUE(framesUntil("drawn >= 3"));
    EXPECT_FALSE(presenter.afterStep(player().overlay()));
    const int reads = sink->readBackCount();
    const int presents = sink->presentCount();
    ASSERT_TRUE(framesUntil("drawn >= 40"));
    EXPECT_FALSE(presenter.afterStep(player().overlay()));
    const int presented = sink->presentCount() - presents;
    ASSERT_GE(presented, 37);
    EXPECT_EQ(sink->readBackCount() - reads, keep ? presented : 0);

    // The game stops drawing and the window goes; a shot then wants the screen as it is.
    js("drawing = false");
    windows.remove(*popup);
    runFrames(2);
    EXPECT_EQ(js("drawn"), "40");
    sink->setKeepFrames(true);
    const int before = sink->readBackCount();
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(sink->readBackCount(), before + 1);
    EXPECT_TRUE(near(pixel(25, 25), blue)) << text(pixel(25, 25));
    EXPECT_TRUE(near(pixel(150, 100), blue)) << text(pixel(150, 100));

    // Another window over the same picture: blended over it, with no read again.
    auto veil = ui::makeView<ui::Window>({100, 50, 60, 40});
    veil->setBackgroundColor({1, 1, 1, 0.5});
    windows.add(veil);
    runFrames(1);
    EXPECT_TRUE(presenter.afterStep(player().overlay()));
    EXPECT_EQ(sink->readBackCount(), before + 1);
    EXPECT_TRUE(near(pixel(120, 70), (Pixel{128, 128, 255, 255}))) << text(pixel(120, 70));
    EXPECT_TRUE(near(pixel(25, 25), blue)) << text(pixel(25, 25));
}

INSTANTIATE_TEST_SUITE_P(Keeping, GameFrameReadBackTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kept" : "NotKept"; });

}  // namespace
}  // namespace larch::playertest
