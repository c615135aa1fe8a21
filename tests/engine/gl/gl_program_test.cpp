// The program builder: a good program links with its bound attribute and draws a known colour; a
// failed compile or link answers the stage and GL's log, logs it, and leaves no name behind;
// owned names go with their owner and the record stays true.
#include "engine/core/logger.h"
#include "engine/gl/gl_program.h"
#include "tests/engine/gl/gl_state_check.h"
#include "tests/engine/gl/gl_test_context.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace larch::gltest {
namespace {

constexpr char kProgramTestVertex[] =
    "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
constexpr char kProgramTestFragment[] =
    "precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }";

class GLProgramTest : public GLStateTest {
protected:
    void SetUp() override {
        GLStateTest::SetUp();
        previousLevel_ = Logger::level();
        Logger::setLevel(LOG_DEBUG);
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            logLines_.push_back(std::string(tag) + "|" + std::string(text));
        });
    }
    void TearDown() override {
        Logger::setObserver(nullptr);
        Logger::setLevel(previousLevel_);
        GLStateTest::TearDown();
    }

    // The first logged line that starts with `prefix`, or null.
    const std::string* loggedLine(std::string_view prefix) const {
        for (const std::string& line : logLines_)
            if (std::string_view(line).substr(0, prefix.size()) == prefix) return &line;
        return nullptr;
    }

    // Program and shader names this share group holds among the first few: a fresh context's
    // names start at 1.
    static std::vector<GLuint> liveNames() {
        std::vector<GLuint> live;
        for (GLuint name = 1; name < 64; ++name)
            if (glIsProgram(name) || glIsShader(name)) live.push_back(name);
        return live;
    }

    std::vector<std::string> logLines_;

private:
    int previousLevel_ = LOG_WARNING;
};

TEST_F(GLProgramTest, GoodProgramLinksWithItsBoundAttributeAndDrawsItsColour) {
    auto state = makeState();
    // An 8 x 8 RGBA target to draw into and read back.
    const GLuint target = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, target);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLState::viewport(0, 0, 8, 8);

    GLProgram program = GLProgramBuilder("Test")
                            .vertex(kProgramTestVertex)
                            .fragment(kProgramTestFragment)
                            .attribute(3, "a_position")
                            .build();
    ASSERT_TRUE(program) << program.log();
    EXPECT_EQ(program.failure(), GLProgramFailure::None);
    EXPECT_NE(program.vertexShader(), 0u);
    EXPECT_NE(program.fragmentShader(), 0u);
    EXPECT_EQ(program.attribute("a_position"), 3) << "bound before the link";
    const GLint colour = program.uniform("u_colour");
    EXPECT_GE(colour, 0);
    EXPECT_EQ(program.uniform("u_missing"), -1);
    EXPECT_TRUE(logLines_.empty()) << logLines_.front();

    const GLfloat strip[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLuint buffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof strip, strip, GL_STATIC_DRAW);
    GLState::vertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    GLState::enableVertexAttribArray(3);
    GLState::useProgram(program.name());
    const GLfloat rgba[] = {0.2f, 0.4f, 0.6f, 1.0f};
    GLState::uniform4fv(colour, 1, rgba);
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::array<uint8_t, 4> pixel{};
    GLState::readPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{51, 102, 153, 255}));
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR));

    GLState::disableVertexAttribArray(3);
    GLState::deleteBuffer(buffer);
    glDeleteFramebuffers(1, &framebuffer);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, 0);
    GLState::deleteTexture(target);
    drawCallCount = 0;
}

struct BrokenProgram {
    const char* name;
    const char* vertex;
    const char* fragment;
    GLProgramFailure failure;
    const char* errorLine;
    const char* warningPrefix;
};

TEST_F(GLProgramTest, FailureAnswersItsStageAndLogAndLeavesNoName) {
    const BrokenProgram cases[] = {
        {"vertex compile", "void main() { gl_Position = undeclared; }", kProgramTestFragment,
         GLProgramFailure::VertexShader, "ERROR|Test create GL_VERTEX_SHADER failed",
         "WARNING|Test::createShader fail: "},
        {"fragment compile", kProgramTestVertex, "void main() { gl_FragColor = vec4(1.0) }",
         GLProgramFailure::FragmentShader, "ERROR|Test create GL_FRAGMENT_SHADER failed",
         "WARNING|Test::createShader fail: "},
        // The fragment shader reads a varying the vertex shader never declares.
        {"link", kProgramTestVertex,
         "precision mediump float; varying vec4 v_missing; void main() { gl_FragColor = v_missing; }",
         GLProgramFailure::Link, "ERROR|Test linkProgram failed", "WARNING|Test link log: "},
    };
    auto state = makeState();
    for (const BrokenProgram& c : cases) {
        SCOPED_TRACE(c.name);
        logLines_.clear();
        ASSERT_TRUE(liveNames().empty());
        GLProgram program =
            GLProgramBuilder("Test").vertex(c.vertex).fragment(c.fragment).attribute(0, "a_position").build();
        EXPECT_FALSE(program);
        EXPECT_EQ(program.name(), 0u);
        EXPECT_EQ(program.vertexShader(), 0u);
        EXPECT_EQ(program.fragmentShader(), 0u);
        EXPECT_EQ(program.failure(), c.failure);
        EXPECT_GT(program.log().size(), 10u);
        EXPECT_EQ(program.log().find('\0'), std::string::npos);
        EXPECT_EQ(program.uniform("u_colour"), -1);
        EXPECT_TRUE(liveNames().empty()) << ::testing::PrintToString(liveNames());

        const std::string* warning = loggedLine(c.warningPrefix);
        ASSERT_NE(warning, nullptr) << ::testing::PrintToString(logLines_);
        // The line carries the start of GL's log, at most 200 bytes of it.
        const std::string logged = warning->substr(std::string_view(c.warningPrefix).size());
        EXPECT_FALSE(logged.empty());
        EXPECT_LE(logged.size(), 200u);
        EXPECT_EQ(program.log().substr(0, logged.size()), logged);
        EXPECT_NE(loggedLine(c.errorLine), nullptr) << ::testing::PrintToString(logLines_);
        EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLProgramTest, OwnedNamesGoWithTheirOwnerAndTheRecordStaysTrue) {
    auto state = makeState();
    auto build = [] {
        return GLProgramBuilder("Test").vertex(kProgramTestVertex).fragment(kProgramTestFragment).build();
    };
    GLProgram first = build();
    ASSERT_TRUE(first);
    const std::vector<GLuint> firstNames{first.name(), first.vertexShader(), first.fragmentShader()};

    // A move hands the names over; the moved-from program owns nothing.
    GLProgram moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from program is empty by contract
    EXPECT_EQ(moved.name(), firstNames[0]);
    EXPECT_EQ(liveNames().size(), 3u);

    // Assigning a new program deletes the old names.
    GLState::useProgram(moved.name());
    moved = build();
    ASSERT_TRUE(moved);
    // The old program is still in use: GL keeps it until it is replaced, so the record is still right.
    EXPECT_TRUE(syncDifferences(*state, {}).empty()) << ::testing::PrintToString(syncDifferences(*state, {}));
    GLState::useProgram(moved.name());
    for (GLuint name : firstNames) EXPECT_FALSE(glIsProgram(name) || glIsShader(name)) << name;
    GLState::useProgram(0);
    moved.reset();
    EXPECT_FALSE(moved);

    {
        GLProgram scoped = build();
        ASSERT_TRUE(scoped);
    }
    EXPECT_TRUE(liveNames().empty()) << ::testing::PrintToString(liveNames());
    EXPECT_TRUE(syncDifferences(*state, {}).empty());
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace larch::gltest
