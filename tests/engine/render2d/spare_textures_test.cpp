// Snapshot textures kept for reuse: taken back only at their exact size, the oldest dropped past the
// count, and the byte cap held across every canvas of an engine, each dropped texture deleted.
#include "engine/render2d/spare_textures.h"

#include "engine/gl/gl_names.h"
#include "engine/gl/gl_state.h"
#include "tests/engine/gl/gl_test_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace larch {
namespace {

class SpareTexturesTest : public gltest::GLStateTest {
protected:
    void SetUp() override {
        GLStateTest::SetUp();
        if (HasFatalFailure()) return;
        state_ = makeState();
    }
    void TearDown() override {
        state_.reset();
        GLStateTest::TearDown();
    }
    // A texture with storage of the size, as a snapshot's copy has.
    static GLuint texture(int width, int height) {
        const GLuint name = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        return name;
    }
    static bool alive(GLuint name) { return glIsTexture(name) == GL_TRUE; }
    static GLOwnedName owned(GLuint name) { return GLOwnedName(GLNameKind::Texture, name); }

    std::unique_ptr<GLState> state_;
};

TEST_F(SpareTexturesTest, ASpareIsTakenAtItsOwnSizeOnlyAndThePastTheCountAreDeleted) {
    auto budget = std::make_shared<NativeContext::Canvas2DBudget>();
    std::optional<SpareTextures> spares(std::in_place, budget);
    std::vector<GLuint> given;
    for (int i = 0; i < 5; ++i) {
        given.push_back(texture(8 + i, 8));
        spares->give(owned(given.back()), 8 + i, 8);
    }
    // The first went when the fifth came; the others are kept as they were.
    EXPECT_FALSE(alive(given[0]));
    EXPECT_EQ(spares->take(8, 8).release(), 0u);
    EXPECT_EQ(spares->take(9, 9).release(), 0u);
    EXPECT_EQ(spares->take(9, 8).release(), given[1]);
    EXPECT_EQ(spares->take(9, 8).release(), 0u);
    EXPECT_TRUE(alive(given[1]));
    EXPECT_EQ(budget->spareBytes, size_t{(10 + 11 + 12) * 8 * 4});
    // Sizes that hold nothing are not kept.
    const GLuint empty = texture(1, 1);
    spares->give(owned(empty), 0, 1);
    EXPECT_FALSE(alive(empty));

    spares.reset();
    EXPECT_EQ(budget->spareBytes, 0u);
    for (size_t i = 2; i < given.size(); ++i) EXPECT_FALSE(alive(given[i])) << i;
    GLState::deleteTexture(given[1]);
}

TEST_F(SpareTexturesTest, TheByteCapHoldsForAllTheCanvasesOfAnEngine) {
    auto budget = std::make_shared<NativeContext::Canvas2DBudget>();
    SpareTextures first(budget), second(budget);
    // Three quarters of the cap each, in a square-ish texture of that many bytes.
    const int width = 2048;
    const int height = static_cast<int>(SpareTextures::kMaxBytes * 3 / 4 / (width * 4));
    const GLuint a = texture(width, height);
    first.give(owned(a), width, height);
    const GLuint b = texture(width, height);
    second.give(owned(b), width, height);
    // The second canvas's could not be kept beside the first's.
    EXPECT_FALSE(alive(b));
    EXPECT_LE(budget->spareBytes, SpareTextures::kMaxBytes);
    // A newer one of the first canvas's own takes the place of its older.
    const GLuint c = texture(width, height);
    first.give(owned(c), width, height);
    EXPECT_FALSE(alive(a));
    EXPECT_EQ(first.take(width, height).release(), c);
    EXPECT_EQ(budget->spareBytes, 0u);
    GLState::deleteTexture(c);
    // One over the cap alone is never kept.
    const int tall = static_cast<int>(SpareTextures::kMaxBytes / (width * 4)) + 1;
    const GLuint d = texture(width, tall);
    second.give(owned(d), width, tall);
    EXPECT_FALSE(alive(d));
    EXPECT_EQ(budget->spareBytes, 0u);
}

}  // namespace
}  // namespace larch
