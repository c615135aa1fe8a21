// Hostile WebGL calls against real GL: sizes at and past the device limits, draws near 2^31 and past
// their buffers, objects of another context, a deleted framebuffer bound again. Each gives the
// error WebGL gives and, when refused, makes no GL call (the driver would abort or stall).
#include "engine/core/script/typed_array_args.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/gl/webgl/webgl_element_indices.h"

#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace larch {
namespace {

using gltest::glCall;
using webgltest::WebGLTest;

using Calls = std::vector<std::string>;

// Makes WebGL calls with out-of-range, misaligned or foreign arguments and checks for each the
// error the context reports and whether GL was called at all. Many tests list HostileCase rows and
// hand them to runTable, which runs each call under the GL call log and then reads the context's
// error. Rows run in order on one context, so an accepted row may set up buffers, indices or
// pointers that later rows depend on; moving a row can change what others expect. Around the
// tables, tests compare the context's record, getParameter and GL's own answers to show that a
// refused call changed nothing.
constexpr GLsizei kHuge = 1 << 25;

// One table row: a label for failure messages, the call to run, the error the context must report
// right after it, and whether the call log must hold anything. The last two are independent:
// setting the colorspace conversion to 0 gives no error and still makes no GL call.
struct HostileCase {
    std::string name;
    std::function<void()> call;
    GLenum error;
    bool reachesGL;
};

class WebGLHostileCallsTest : public WebGLTest {
protected:
    // Runs each row: a refused call makes no GL call at all, an accepted one does; either way the
    // context then reports exactly the row's error.
    static void runTable(WebGLRenderingContextBase& gl, const std::vector<HostileCase>& cases) {
        // An error left over from the test's setup would otherwise be blamed on the first row, so
        // the table does not start with one pending.
        ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
        for (const HostileCase& c : cases) {
            // Only the row's own call runs under the log; the getError calls below stay outside
            // it, so whatever they do in GL does not count against the row.
            const Calls calls = callsOf(c.call);
            // When the two disagree, the first logged call is printed to show what slipped through
            // to GL.
            EXPECT_EQ(!calls.empty(), c.reachesGL) << c.name << (calls.empty() ? "" : ": " + calls.front());
            EXPECT_EQ(gl.getError(), c.error) << c.name;
            // Reading an error clears it, so a second read must find none. This proves the row
            // raised a single error and lets the next row start without one.
            EXPECT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name << ": a second error";
        }
    }

    // Gives a view and not a copy, so the container must outlive the span. A temporary vector
    // inside a call's arguments does, as it lives until the whole call expression ends. Two
    // uint16_t values give 4 bytes.
    static std::span<const uint8_t> bytesOf(const auto& values) {
        return std::span(reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(values[0]));
    }

    // floor(log2(limit)): the last level a texture of that limit has.
    static GLint lastLevel(GLint limit) {
        // Counts how often the limit can be halved before it reaches 0. For 16384 the result is
        // 14, since 16384 >> 14 is 1 and 16384 >> 15 is 0.
        GLint level = 0;
        while ((limit >> (level + 1)) > 0) ++level;
        return level;
    }
};

TEST_F(WebGLHostileCallsTest, SizesAtTheLimitsPassAndPastThemAreRefusedBeforeGL) {
    // A drawing buffer of 4 x 4 gives the accepted copyTexImage2D row a complete framebuffer with
    // 16 pixels to read from.
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    NativeRef<WebGLTexture> cube = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_CUBE_MAP, cube.get());
    NativeRef<WebGLRenderbuffer> renderbuffer = gl->createRenderbuffer();
    gl->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());

    const GLint maxTexture = gl->maxTextureSize;
    const GLint maxCube = gl->maxCubeMapTextureSize;
    const GLint maxRenderbuffer = gl->maxRenderbufferSize;
    // The level arithmetic below takes 2 off the last level; a power of two above 4 keeps the
    // result at 1 or more, so those rows test a level other than the base.
    ASSERT_GT(maxTexture, 4);
    ASSERT_GT(maxCube, 4);
    ASSERT_GT(maxRenderbuffer, 4);
    EXPECT_EQ(gl->getParameter(GL_MAX_CUBE_MAP_TEXTURE_SIZE).number(), maxCube);
    EXPECT_EQ(gl->getParameter(GL_MAX_RENDERBUFFER_SIZE).number(), maxRenderbuffer);
    // A level whose limit is 4 pixels: small enough to upload at its limit.
    const GLint level = lastLevel(maxTexture) - 2;
    // For a limit of 16384 the last level is 14, so this gives 12, and 16384 >> 12 is 4: width 4
    // is the widest allowed and 5 the first refused. The rows count on limits that are powers of
    // two.
    const GLint cubeLevel = lastLevel(maxCube) - 2;
    const GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_Y;
    // Shared by the compressed rows. Each of them is expected to fail on its size, so the content
    // plays no part.
    const uint8_t compressed[8] = {};

    auto image = [&](GLenum target, GLint lv, GLsizei w, GLsizei h) {
        // The sizes are copied into the returned function because this helper's parameters are
        // gone when runTable calls it; gl is captured by reference and outlives the table. The
        // empty span means no pixels, so an accepted row only allocates.
        return [=, &gl] { gl->texImage2D(target, lv, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8); };
    };
    static const uint8_t kOnePixel[4] = {};
    // Writes to level 0, which the table's first row made maxTexture x 1. The refused rows after
    // it leave that level alone, so 1 x 1 at (0, 0) is inside; without that first row there would
    // be no image to write into.
    auto subImage = [&](GLint x, GLint y, GLsizei w, GLsizei h) {
        return [=, &gl] {
            gl->texSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, std::span(kOnePixel), kElementUint8);
        };
    };
    // Serves the renderbuffer rows: the accepted one is as wide as the limit but a single pixel
    // high, which keeps its memory small.
    auto storage = [&](GLsizei w, GLsizei h) {
        return [=, &gl] { gl->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, w, h); };
    };
    // The rows aim at checks that are easy to get wrong. An offset of INT_MAX plus a height of
    // INT_MAX is 4294967294, which wraps to -2 in 32 signed bits and would pass a plain comparison
    // with the limit. Level 40 must be refused before the limit is shifted by it, as shifting a
    // 32-bit value by 32 or more is undefined. The 0 x 0 image one level too deep can only fail on
    // its level, since its size fits anywhere.
    const std::vector<HostileCase> cases = {
        {"texImage2D at the limit", image(GL_TEXTURE_2D, 0, maxTexture, 1), GL_NO_ERROR, true},
        {"texImage2D one past the limit", image(GL_TEXTURE_2D, 0, maxTexture + 1, 1), GL_INVALID_VALUE, false},
        {"texImage2D 2^25 wide", image(GL_TEXTURE_2D, 0, kHuge, 1), GL_INVALID_VALUE, false},
        {"texImage2D 2^25 high", image(GL_TEXTURE_2D, 0, 1, kHuge), GL_INVALID_VALUE, false},
        {"texImage2D INT_MAX square", image(GL_TEXTURE_2D, 0, INT_MAX, INT_MAX), GL_INVALID_VALUE, false},
        {"texImage2D negative width", image(GL_TEXTURE_2D, 0, -1, 1), GL_INVALID_VALUE, false},
        {"texImage2D negative level", image(GL_TEXTURE_2D, -1, 1, 1), GL_INVALID_VALUE, false},
        {"texImage2D at a level's limit", image(GL_TEXTURE_2D, level, 4, 4), GL_NO_ERROR, true},
        {"texImage2D past a level's limit", image(GL_TEXTURE_2D, level, 5, 1), GL_INVALID_VALUE, false},
        {"texImage2D 2^25 at a level", image(GL_TEXTURE_2D, level, kHuge, 1), GL_INVALID_VALUE, false},
        {"texImage2D at the last level", image(GL_TEXTURE_2D, lastLevel(maxTexture), 1, 1), GL_NO_ERROR, true},
        {"texImage2D past the last level", image(GL_TEXTURE_2D, lastLevel(maxTexture) + 1, 0, 0), GL_INVALID_VALUE,
         false},
        {"texImage2D at level 40 (no shift past 31)", image(GL_TEXTURE_2D, 40, 1, 1), GL_INVALID_VALUE, false},
        // (A face at a deep level's limit implies a base level GL cannot allocate for six faces.)
        {"cube face of 4", image(face, 0, 4, 4), GL_NO_ERROR, true},
        {"cube face past a level's limit", image(face, cubeLevel, 5, 5), GL_INVALID_VALUE, false},
        {"cube face 2^25", image(face, 0, kHuge, kHuge), GL_INVALID_VALUE, false},
        {"texSubImage2D inside", subImage(0, 0, 1, 1), GL_NO_ERROR, true},
        {"texSubImage2D without pixels",
         [&] { gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8); }, GL_INVALID_VALUE,
         false},
        {"texSubImage2D 2^25 wide", subImage(0, 0, kHuge, 1), GL_INVALID_VALUE, false},
        {"texSubImage2D offset + width past the limit", subImage(maxTexture, 0, 1, 1), GL_INVALID_VALUE, false},
        {"texSubImage2D offset + height wrapping 32 bits", subImage(0, INT_MAX, 1, INT_MAX), GL_INVALID_VALUE,
         false},
        {"texSubImage2D negative offset", subImage(-1, 0, 1, 1), GL_INVALID_VALUE, false},
        {"texSubImage2D negative height", subImage(0, 0, 1, -1), GL_INVALID_VALUE, false},
        {"compressedTexImage2D 2^25",
         [&] { gl->compressedTexImage2D(GL_TEXTURE_2D, 0, 0x8D64, kHuge, 4, 0, compressed); }, GL_INVALID_VALUE,
         false},
        {"compressedTexImage2D past a level's limit",
         [&] { gl->compressedTexImage2D(GL_TEXTURE_2D, level, 0x8D64, 8, 4, 0, compressed); }, GL_INVALID_VALUE,
         false},
        {"compressedTexSubImage2D 2^25",
         [&] { gl->compressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kHuge, 4, 0x8D64, compressed); },
         GL_INVALID_VALUE, false},
        {"copyTexImage2D inside", [&] { gl->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 4, 4, 0); }, GL_NO_ERROR,
         true},
        {"copyTexImage2D 2^25", [&] { gl->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, kHuge, 1, 0); },
         GL_INVALID_VALUE, false},
        {"copyTexImage2D one past the limit",
         [&] { gl->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 1, maxTexture + 1, 0); }, GL_INVALID_VALUE, false},
        {"copyTexSubImage2D 2^25", [&] { gl->copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kHuge, kHuge); },
         GL_INVALID_VALUE, false},
        {"renderbufferStorage at the limit", storage(maxRenderbuffer, 1), GL_NO_ERROR, true},
        {"renderbufferStorage one past the limit", storage(1, maxRenderbuffer + 1), GL_INVALID_VALUE, false},
        {"renderbufferStorage 2^25", storage(kHuge, kHuge), GL_INVALID_VALUE, false},
        {"renderbufferStorage negative", storage(-1, 4), GL_INVALID_VALUE, false},
    };
    runTable(*gl.get(), cases);
}

TEST_F(WebGLHostileCallsTest, ARefusedUploadLeavesThePixelsAlone) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // With flipping and premultiplying on, an upload has to rework the pixels before GL gets them,
    // so the refusal must come before that step too.
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 1);
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackPremultiplyAlpha, 1);
    // Eight bytes are two pixels, while the 1 x 2^25 image asked for below needs 2^27 bytes. A
    // flip that went by the height and not by the span would run far past this vector.
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> before = pixels;
    EXPECT_TRUE(callsOf([&] {
                    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, kHuge, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels, kElementUint8);
                }).empty());
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    // The empty log shows GL was not called; this shows the caller's bytes were neither flipped
    // nor multiplied in place.
    EXPECT_EQ(pixels, before);
}

TEST_F(WebGLHostileCallsTest, TextureUnitsPastTheRangeAreInvalidEnums) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    const int units = gl->glContext->state()->unitCount;
    // With at least two units the last one differs from unit 0, so a record that fell back to the
    // default would be noticed.
    ASSERT_GT(units, 1);
    auto active = [&](GLenum unit) { return [=, &gl] { gl->activeTexture(unit); }; };
    // The accepted row comes first so that the refused ones have a unit other than the default to
    // leave alone. 2^31 and the largest enum turn negative when read as signed 32-bit numbers, so
    // a signed check against the upper bound alone would let them through.
    runTable(*gl.get(), {
                            {"the last unit", active(GL_TEXTURE0 + units - 1), GL_NO_ERROR, true},
                            {"2^31", active(2147483648u), GL_INVALID_ENUM, false},
                            {"the largest enum", active(0xFFFFFFFFu), GL_INVALID_ENUM, false},
                            {"one past the last unit", active(GL_TEXTURE0 + units), GL_INVALID_ENUM, false},
                            {"below GL_TEXTURE0", active(GL_TEXTURE0 - 1), GL_INVALID_ENUM, false},
                        });
    // Four refusals later the record still names the unit set by the first row.
    EXPECT_EQ(gl->glContext->state()->activeUnit, units - 1);

    // The shared wrapper keeps the unit GL keeps when GL refuses one.
    GLState::activeTexture(2147483648u);
    // Here the error comes from GL itself: the wrapper was called directly, without the context's
    // check in front of it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(gl->glContext->state()->activeUnit, units - 1);
    GLint inGL = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &inGL);
    // GL's own answer must match the record, or later binds would be booked on the wrong unit.
    EXPECT_EQ(inGL, GL_TEXTURE0 + units - 1);
}

TEST_F(WebGLHostileCallsTest, DrawsMustStayInsideTheirBuffers) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    // Both attributes of this program are fed from the one vertex buffer, so its length decides
    // how many vertices a draw may read.
    NativeRef<WebGLProgram> program = texturedProgram(*gl.get());
    gl->useProgram(program.get());
    // Four vertices of 16 bytes (attribute 0 at 0, attribute 1 at 8); six 16-bit indices.
    const Quad q = quad(*gl.get(), -1, -1, 1, 1);
    // The rows rest on these sizes: 64 bytes at a stride of 16 are four vertices, and 12 bytes are
    // six 16-bit indices.
    ASSERT_EQ(q.vertices->byteLength, 64);
    ASSERT_EQ(q.indices->byteLength, 12);

    auto arrays = [&](GLenum mode, GLint first, GLsizei count) {
        return [=, &gl] { gl->drawArrays(mode, first, count); };
    };
    auto elements = [&](GLsizei count, GLenum type, GLintptr offset) {
        return [=, &gl] { gl->drawElements(GL_TRIANGLES, count, type, offset); };
    };
    // Rewrites the buffer from its start. Three values cover bytes 0 to 5, so the last three
    // indices stay as quad wrote them, and a draw at offset 6 reads only those.
    auto indices = [&](std::vector<uint16_t> values) {
        return [=, &gl] { gl->bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytesOf(values)); };
    };
    // The sums are chosen to overflow: first 1 plus INT_MAX vertices is 2^31, and INT64_MAX - 1 is
    // an even, well aligned offset whose end, 2 bytes on, no longer fits in 64 bits. The index
    // rows check that the largest index is worked out again after each write: the same three
    // indices are refused while they hold 4 or 65535 and accepted once they are 0, 1, 3. The two
    // failed writes at the end must leave them so, because the next table draws with them.
    runTable(*gl.get(),
             {
                 {"all four vertices", arrays(GL_TRIANGLE_FAN, 0, 4), GL_NO_ERROR, true},
                 {"a fifth vertex", arrays(GL_TRIANGLE_FAN, 0, 5), GL_INVALID_OPERATION, false},
                 {"four from the second", arrays(GL_TRIANGLE_FAN, 1, 4), GL_INVALID_OPERATION, false},
                 {"LINES from 1, 2^31 - 1 vertices", arrays(GL_LINES, 1, INT_MAX), GL_INVALID_OPERATION, false},
                 {"LINES from 0, 2^31 - 1 vertices", arrays(GL_LINES, 0, INT_MAX), GL_INVALID_OPERATION, false},
                 {"one vertex from 2^31 - 1", arrays(GL_POINTS, INT_MAX, 1), GL_INVALID_OPERATION, false},
                 {"negative first", arrays(GL_TRIANGLES, -1, 3), GL_INVALID_VALUE, false},
                 {"negative count", arrays(GL_TRIANGLES, 0, -1), GL_INVALID_VALUE, false},
                 {"INT_MIN count", arrays(GL_TRIANGLES, 0, INT_MIN), GL_INVALID_VALUE, false},
                 {"no such mode", arrays(7, 0, 3), GL_INVALID_ENUM, false},
                 {"six indices", elements(6, GL_UNSIGNED_SHORT, 0), GL_NO_ERROR, true},
                 {"a seventh index past the buffer", elements(7, GL_UNSIGNED_SHORT, 0), GL_INVALID_OPERATION, false},
                 {"an index at the buffer's end", elements(1, GL_UNSIGNED_SHORT, 12), GL_INVALID_OPERATION, false},
                 {"2^31 - 1 indices", elements(INT_MAX, GL_UNSIGNED_SHORT, 0), GL_INVALID_OPERATION, false},
                 {"offset past 2^62", elements(1, GL_UNSIGNED_SHORT, INT64_MAX - 1), GL_INVALID_OPERATION, false},
                 {"a misaligned offset", elements(1, GL_UNSIGNED_SHORT, 1), GL_INVALID_OPERATION, false},
                 {"a negative offset", elements(1, GL_UNSIGNED_SHORT, -2), GL_INVALID_VALUE, false},
                 {"a negative count", elements(-1, GL_UNSIGNED_SHORT, 0), GL_INVALID_VALUE, false},
                 {"float indices", elements(3, GL_FLOAT, 0), GL_INVALID_ENUM, false},
                 {"bytes of the same buffer", elements(12, GL_UNSIGNED_BYTE, 0), GL_NO_ERROR, true},
                 // Indices 0, 1, 4: vertex 4 is past the four the buffers hold.
                 {"indices rewritten to reach vertex 4", indices({0, 1, 4}), GL_NO_ERROR, true},
                 {"an index past the vertex buffers", elements(3, GL_UNSIGNED_SHORT, 0), GL_INVALID_OPERATION, false},
                 {"a range without it", elements(3, GL_UNSIGNED_SHORT, 6), GL_NO_ERROR, true},
                 {"index 65535", indices({65535}), GL_NO_ERROR, true},
                 {"draws reading index 65535", elements(1, GL_UNSIGNED_SHORT, 0), GL_INVALID_OPERATION, false},
                 {"indices written back in range", indices({0, 1, 3}), GL_NO_ERROR, true},
                 {"the same range drawn again", elements(3, GL_UNSIGNED_SHORT, 0), GL_NO_ERROR, true},
                 {"bufferSubData past the end",
                  [&] { gl->bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 10, bytesOf(std::vector<uint16_t>{1, 2})); },
                  GL_INVALID_VALUE, false},
                 {"bufferSubData at a negative offset",
                  [&] { gl->bufferSubData(GL_ELEMENT_ARRAY_BUFFER, -2, bytesOf(std::vector<uint16_t>{1})); },
                  GL_INVALID_VALUE, false},
             });

    // The vertex buffer shrinks to two vertices: what it held no longer counts.
    gl->bindBuffer(GL_ARRAY_BUFFER, q.vertices.get());
    // At a stride of 16, 32 bytes hold vertices 0 and 1. The attribute pointers are unchanged, so
    // it is the buffer's new length, looked up at draw time, that refuses three vertices. The
    // indices are still 0, 1, 3 from the table before, and 3 is now out of reach.
    runTable(*gl.get(), {
                            {"bufferData of 32 bytes", [&] { gl->bufferData(GL_ARRAY_BUFFER, 32, GL_STATIC_DRAW); },
                             GL_NO_ERROR, true},
                            {"three vertices of two", arrays(GL_TRIANGLES, 0, 3), GL_INVALID_OPERATION, false},
                            {"indices reaching vertex 3", elements(3, GL_UNSIGNED_SHORT, 0), GL_INVALID_OPERATION,
                             false},
                            {"two vertices", arrays(GL_LINES, 0, 2), GL_NO_ERROR, true},
                        });
}

TEST_F(WebGLHostileCallsTest, AttributePointersAreCheckedSoTheRecordMatchesGL) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLProgram> program = texturedProgram(*gl.get());
    gl->useProgram(program.get());
    const Quad q = quad(*gl.get(), -1, -1, 1, 1);
    // Indices start at 0, so the count itself is the first index that is out of range.
    const GLint attribs = gl->glContext->state()->vertexAttribCount;

    auto pointer = [&](GLuint index, GLint size, GLenum type, GLsizei stride, GLintptr offset) {
        return [=, &gl] { gl->vertexAttribPointer(index, size, type, GL_FALSE, stride, offset); };
    };
    // The refused pointers come first, and drawing all four vertices then shows that none was
    // recorded. Each breaks one rule: 256 is a multiple of 4 but above the stride limit of 255,
    // and -4 is aligned but negative. At offset 56 the two floats end at 56 + 8 = 64, the buffer's
    // end, so one vertex fits, while a second would need 56 + 16 + 8 = 80 bytes. Attribute 2 is
    // enabled without a buffer, which refuses a draw of one vertex but not one of zero.
    runTable(*gl.get(),
             {
                 {"five components", pointer(0, 5, GL_FLOAT, 16, 0), GL_INVALID_VALUE, false},
                 {"a stride of 256", pointer(0, 2, GL_FLOAT, 256, 0), GL_INVALID_VALUE, false},
                 {"a negative offset", pointer(0, 2, GL_FLOAT, 16, -4), GL_INVALID_VALUE, false},
                 {"an index past the attributes", pointer(attribs, 2, GL_FLOAT, 16, 0), GL_INVALID_VALUE, false},
                 {"a fixed-point type", pointer(0, 2, 0x140C, 16, 0), GL_INVALID_ENUM, false},
                 {"a float at an odd offset", pointer(0, 2, GL_FLOAT, 16, 2), GL_INVALID_OPERATION, false},
                 {"a float stride of 6", pointer(0, 2, GL_FLOAT, 6, 0), GL_INVALID_OPERATION, false},
                 {"the record is unchanged: four vertices", [&] { gl->drawArrays(GL_TRIANGLE_FAN, 0, 4); },
                  GL_NO_ERROR, true},
                 {"the last vertex's uv at 56", pointer(1, 2, GL_FLOAT, 16, 56), GL_NO_ERROR, true},
                 {"one vertex fits", [&] { gl->drawArrays(GL_POINTS, 0, 1); }, GL_NO_ERROR, true},
                 {"two do not", [&] { gl->drawArrays(GL_POINTS, 0, 2); }, GL_INVALID_OPERATION, false},
                 {"an enabled array never given a buffer", [&] { gl->enableVertexAttribArray(2); }, GL_NO_ERROR,
                  true},
                 {"stops every draw", [&] { gl->drawArrays(GL_POINTS, 0, 1); }, GL_INVALID_OPERATION, false},
                 {"an empty draw still goes", [&] { gl->drawArrays(GL_POINTS, 0, 0); }, GL_NO_ERROR, true},
             });
    // With no buffer bound, bad values are still INVALID_VALUE, as a browser checks them first.
    gl->bindBuffer(GL_ARRAY_BUFFER, nullptr);
    // The last row's values are good, so only the missing buffer is left to refuse it, and the
    // error changes to INVALID_OPERATION.
    runTable(*gl.get(),
             {
                 {"no buffer, five components", pointer(0, 5, GL_FLOAT, 16, 0), GL_INVALID_VALUE, false},
                 {"no buffer, an index past the attributes", pointer(attribs, 2, GL_FLOAT, 16, 0), GL_INVALID_VALUE,
                  false},
                 {"no buffer, good values", pointer(0, 2, GL_FLOAT, 16, 8), GL_INVALID_OPERATION, false},
             });
}

TEST_F(WebGLHostileCallsTest, BufferUploadsAreCheckedAndKeepTheirTarget) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLBuffer> vertices = gl->createBuffer();
    NativeRef<WebGLBuffer> indices = gl->createBuffer();
    // The first bind fixes what a buffer is for: from here on one holds vertices and the other
    // indices, which the crossed binds in the table run into.
    gl->bindBuffer(GL_ARRAY_BUFFER, vertices.get());
    gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    // An odd number of bytes is no error for an index buffer; whether indices fit is a matter for
    // the draw that reads them.
    const std::vector<uint8_t> three = {7, 8, 9};

    // Sizes arrive as script numbers and must be judged before they become integers: NaN counts as
    // 0, 1e300 fits no integer type and is reported as out of memory, and -1e300 is simply
    // negative. The refused rows must leave both lengths and both bindings alone, which the checks
    // after the table rely on.
    runTable(*gl.get(),
             {
                 {"a negative size", [&] { gl->bufferData(GL_ARRAY_BUFFER, -1, GL_STATIC_DRAW); }, GL_INVALID_VALUE,
                  false},
                 {"a NaN size is 0",
                  [&] { gl->bufferData(GL_ARRAY_BUFFER, ScriptValue::fromNumber(NAN), GL_STATIC_DRAW); },
                  GL_NO_ERROR, true},
                 {"a size of 1e300 is not wrapped",
                  [&] { gl->bufferData(GL_ARRAY_BUFFER, ScriptValue::fromNumber(1e300), GL_STATIC_DRAW); },
                  GL_OUT_OF_MEMORY, false},
                 {"-1e300", [&] { gl->bufferData(GL_ARRAY_BUFFER, ScriptValue::fromNumber(-1e300), GL_STATIC_DRAW); },
                  GL_INVALID_VALUE, false},
                 {"an element buffer too large to copy",
                  [&] {
                      // One byte more than the context is willing to keep as its own copy of the
                      // indices, so it is refused before GL allocates anything.
                      gl->bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr{WebGLElementIndices::kMaxBytes} + 1,
                                     GL_STATIC_DRAW);
                  },
                  GL_OUT_OF_MEMORY, false},
                 {"no such usage", [&] { gl->bufferData(GL_ARRAY_BUFFER, 4, 0x1234); }, GL_INVALID_ENUM, false},
                 {"no such target", [&] { gl->bufferData(GL_TEXTURE_2D, 4, GL_STATIC_DRAW); }, GL_INVALID_ENUM, false},
                 {"three index bytes", [&] { gl->bufferData(GL_ELEMENT_ARRAY_BUFFER, three, GL_STATIC_DRAW); },
                  GL_NO_ERROR, true},
                 {"the element buffer bound as vertices",
                  [&] { gl->bindBuffer(GL_ARRAY_BUFFER, indices.get()); }, GL_INVALID_OPERATION, false},
                 {"the vertex buffer bound as indices",
                  [&] { gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, vertices.get()); }, GL_INVALID_OPERATION, false},
                 {"no such binding target", [&] { gl->bindBuffer(GL_TEXTURE_2D, vertices.get()); }, GL_INVALID_ENUM,
                  false},
             });
    // The NaN row is the one accepted upload to this buffer, hence 0; the index buffer keeps the
    // length of its three bytes.
    EXPECT_EQ(vertices->byteLength, 0);
    EXPECT_EQ(indices->byteLength, 3);
    // The refused binds did not displace the buffer bound before the table.
    EXPECT_EQ(gl->getParameter(GL_ARRAY_BUFFER_BINDING).object(), vertices.get());

    // Sized without data, an element buffer holds zeros in GL as in its copy.
    gl->bufferData(GL_ELEMENT_ARRAY_BUFFER, 8, GL_STATIC_DRAW);
    // Had the earlier bytes 7, 8, 9 stayed in the copy, the answer would be 9.
    EXPECT_EQ(indices->indices.maxIndex(0, 8, GL_UNSIGNED_BYTE), 0u);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGLHostileCallsTest, ElementIndexMaximaAreCachedAndForgottenOnChange) {
    WebGLElementIndices indices;
    // As bytes the largest is 9. Read as little-endian 16-bit values they are 1, 9, 2 and 256, and
    // the last four bytes as one 32-bit value are 0x01000002, that is 16777218.
    const std::vector<uint8_t> bytes = {1, 0, 9, 0, 2, 0, 0, 1};
    ASSERT_TRUE(indices.assign(bytes.size(), bytes.data()));
    EXPECT_EQ(indices.maxIndex(0, 8, GL_UNSIGNED_BYTE), 9u);
    EXPECT_EQ(indices.maxIndex(0, 4, GL_UNSIGNED_SHORT), 256u);
    // Leaves out the fourth value, 256. The same offset and type with another count is a different
    // range and needs an answer of its own.
    EXPECT_EQ(indices.maxIndex(0, 3, GL_UNSIGNED_SHORT), 9u);
    EXPECT_EQ(indices.maxIndex(4, 1, GL_UNSIGNED_INT), 16777218u);
    // An empty range at the very end is valid and gives 0, while offset 10 below lies past the 8
    // bytes and is refused although it is empty too.
    EXPECT_EQ(indices.maxIndex(8, 0, GL_UNSIGNED_SHORT), 0u);
    // Four 16-bit values from offset 2 would end at byte 10 of 8. No value is the answer for a
    // range that cannot be read, which keeps it apart from a largest index of 0.
    EXPECT_EQ(indices.maxIndex(2, 4, GL_UNSIGNED_SHORT), std::nullopt);
    // A 16-bit read has to start at an even offset.
    EXPECT_EQ(indices.maxIndex(1, 1, GL_UNSIGNED_SHORT), std::nullopt);
    EXPECT_EQ(indices.maxIndex(10, 0, GL_UNSIGNED_BYTE), std::nullopt);
    // UINT64_MAX indices of 4 bytes do not fit in 64 bits, so the bound must hold without trusting
    // that product.
    EXPECT_EQ(indices.maxIndex(0, UINT64_MAX, GL_UNSIGNED_INT), std::nullopt);
    EXPECT_EQ(indices.maxIndex(0, 1, GL_FLOAT), std::nullopt);

    const uint16_t high = 40000;
    // Replaces bytes 2 and 3, the second 16-bit value, which was 9. The range asked for next was
    // answered with 9 before, so a stale cached maximum would show.
    indices.update(2, std::span(reinterpret_cast<const uint8_t*>(&high), 2));
    EXPECT_EQ(indices.maxIndex(0, 3, GL_UNSIGNED_SHORT), 40000u);
    indices.update(6, std::span(reinterpret_cast<const uint8_t*>(&high), 4));  // past the end: ignored
    EXPECT_EQ(indices.maxIndex(0, 4, GL_UNSIGNED_SHORT), 40000u);
    // Null data with a size means that many zero bytes, as bufferData gives for a size alone.
    ASSERT_TRUE(indices.assign(4, nullptr));
    EXPECT_EQ(indices.maxIndex(0, 2, GL_UNSIGNED_SHORT), 0u);
    EXPECT_FALSE(indices.assign(WebGLElementIndices::kMaxBytes + 1, nullptr));
    // A failed assign leaves the copy empty and does not keep the earlier four bytes.
    EXPECT_TRUE(indices.bytes().empty());
}

TEST_F(WebGLHostileCallsTest, ObjectsOfAnotherContextAreRefused) {
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    NativeRef<WebGLRenderingContext> other = WebGLRenderingContextBase::create(false);
    NativeRef<WebGLBuffer> buffer = other->createBuffer();
    NativeRef<WebGLFramebuffer> framebuffer = other->createFramebuffer();
    NativeRef<WebGLRenderbuffer> renderbuffer = other->createRenderbuffer();
    NativeRef<WebGLTexture> texture = other->createTexture();
    NativeRef<WebGLProgram> program = other->createProgram();
    NativeRef<WebGLShader> shader = other->createShader(GL_VERTEX_SHADER);
    // Objects of this context's own are paired with foreign ones, so that in the attach rows just
    // one side is at fault.
    NativeRef<WebGLProgram> ownProgram = gl->createProgram();
    NativeRef<WebGLShader> ownShader = gl->createShader(GL_FRAGMENT_SHADER);
    NativeRef<WebGLFramebuffer> ownFramebuffer = gl->createFramebuffer();
    // Attaching to the drawing buffer is refused with the same error, so a framebuffer of the
    // context's own must be bound for the attachment rows to fail on the foreign object.
    gl->bindFramebuffer(GL_FRAMEBUFFER, ownFramebuffer.get());
    // One made by a context that is gone by now.
    NativeRef<WebGLBuffer> orphan;
    {
        // The context is released at the end of this block while its buffer lives on through
        // orphan, so the ownership check meets an object whose maker no longer exists.
        NativeRef<WebGLRenderingContext> gone = WebGLRenderingContextBase::create(false);
        orphan = gone->createBuffer();
    }

    const GLenum refused = GL_INVALID_OPERATION;
    // The last row repeats attachShader with two objects of the context's own, which shows that
    // the earlier refusals were about ownership and not about the call.
    runTable(*gl.get(),
             {
                 {"bindBuffer", [&] { gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get()); }, refused, false},
                 {"bindBuffer of a gone context's buffer", [&] { gl->bindBuffer(GL_ARRAY_BUFFER, orphan.get()); },
                  refused, false},
                 {"bindFramebuffer", [&] { gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get()); }, refused, false},
                 {"bindRenderbuffer", [&] { gl->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get()); }, refused,
                  false},
                 {"bindTexture", [&] { gl->bindTexture(GL_TEXTURE_2D, texture.get()); }, refused, false},
                 {"useProgram", [&] { gl->useProgram(program.get()); }, refused, false},
                 {"attachShader of a foreign shader", [&] { gl->attachShader(ownProgram.get(), shader.get()); },
                  refused, false},
                 {"attachShader to a foreign program", [&] { gl->attachShader(program.get(), ownShader.get()); },
                  refused, false},
                 {"detachShader", [&] { gl->detachShader(program.get(), ownShader.get()); }, refused, false},
                 {"framebufferTexture2D",
                  [&] {
                      gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
                  },
                  refused, false},
                 {"framebufferRenderbuffer",
                  [&] {
                      gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                                  renderbuffer.get());
                  },
                  refused, false},
                 {"deleteBuffer", [&] { gl->deleteBuffer(buffer.get()); }, refused, false},
                 {"deleteFramebuffer", [&] { gl->deleteFramebuffer(framebuffer.get()); }, refused, false},
                 {"deleteRenderbuffer", [&] { gl->deleteRenderbuffer(renderbuffer.get()); }, refused, false},
                 {"deleteTexture", [&] { gl->deleteTexture(texture.get()); }, refused, false},
                 {"deleteProgram", [&] { gl->deleteProgram(program.get()); }, refused, false},
                 {"deleteShader", [&] { gl->deleteShader(shader.get()); }, refused, false},
                 {"an own shader attaches", [&] { gl->attachShader(ownProgram.get(), ownShader.get()); }, GL_NO_ERROR,
                  true},
             });
    // Nothing of the other context's was touched.
    EXPECT_NE(buffer->name, 0u);
    EXPECT_NE(framebuffer->name, 0u);
    EXPECT_NE(texture->name, 0u);
    EXPECT_NE(program->name, 0u);
    // Asked of the context that made them: the refused deletes left both objects alive there.
    EXPECT_TRUE(other->isProgram(program.get()));
    EXPECT_TRUE(other->isShader(shader.get()));
    // The refused binds changed no binding here: no buffer, no program, and the framebuffer bound
    // before the table.
    EXPECT_EQ(gl->getParameter(GL_ARRAY_BUFFER_BINDING).object(), nullptr);
    EXPECT_EQ(gl->getParameter(GL_FRAMEBUFFER_BINDING).object(), ownFramebuffer.get());
    EXPECT_EQ(gl->getParameter(GL_CURRENT_PROGRAM).object(), nullptr);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGLHostileCallsTest, ADeletedFramebufferBoundAgainLeavesTheDrawingBufferBound) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    const GLuint drawingBuffer = gl->defaultFramebuffer;
    // What WebGL calls the null framebuffer is a named one in GL, so a bind that ended at GL's
    // framebuffer 0 would be told apart from it below.
    ASSERT_NE(drawingBuffer, 0u);
    NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
    NativeRef<WebGLFramebuffer> live = gl->createFramebuffer();
    // Asks GL directly and not the context's record. It starts at -1, so a query that wrote
    // nothing matches no framebuffer name.
    auto boundInGL = [] {
        GLint name = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
        return static_cast<GLuint>(name);
    };

    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    // Deleting the bound framebuffer makes GL fall back to framebuffer 0, so the context has to
    // bind its drawing buffer itself.
    gl->deleteFramebuffer(framebuffer.get());
    EXPECT_EQ(boundInGL(), drawingBuffer);
    runTable(*gl.get(), {{"bind the deleted framebuffer",
                          [&] { gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get()); }, GL_INVALID_OPERATION,
                          false}});
    // Had the refused bind been passed on, GL would have left the drawing buffer here and later
    // draws would miss it.
    EXPECT_EQ(boundInGL(), drawingBuffer);
    // The record has to agree with GL, since a stale name there would make later decisions on
    // rebinding wrong.
    EXPECT_EQ(gl->glContext->state()->framebuffer, drawingBuffer);
    // A page sees null for the drawing buffer, not the framebuffer that stands behind it.
    EXPECT_EQ(gl->getParameter(GL_FRAMEBUFFER_BINDING).object(), nullptr);

    // Drawing still lands in the drawing buffer.
    gl->clearColor(1, 0, 0, 1);
    gl->clear(GL_COLOR_BUFFER_BIT);
    expectNear(readPixel(*gl.get(), 1, 1), {255, 0, 0, 255}, 0, "the drawing buffer after the refused bind");

    // With another framebuffer bound, that one stays.
    gl->bindFramebuffer(GL_FRAMEBUFFER, live.get());
    // The same refusal with a live framebuffer bound: the binding must stay as it is and not drop
    // to the drawing buffer.
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    EXPECT_EQ(boundInGL(), live->name);
    gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    EXPECT_EQ(boundInGL(), drawingBuffer);
}

TEST_F(WebGLHostileCallsTest, AnOffscreenCanvasStaysWithinTheLimits) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    // The canvas is backed by a colour texture and a depth renderbuffer and is covered by the
    // viewport, so the smallest of the three limits applies.
    const GLint widthLimit = std::min({gl->maxTextureSize, gl->maxRenderbufferSize, gl->maxViewportDims[0]});
    const GLint heightLimit = std::min({gl->maxTextureSize, gl->maxRenderbufferSize, gl->maxViewportDims[1]});
    const Calls calls = callsOf([&] { gl->setCanvasWidth(kHuge); });
    // An oversized canvas is cut down to the limit and raises no error, unlike an oversized
    // texture.
    EXPECT_EQ(gl->canvasWidth, widthLimit);
    // Both the texture and the depth storage must have the fitted width with the height of 4
    // unchanged, or the two would differ in size.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, double(widthLimit), 4, 0, GL_RGBA,
                                                GL_UNSIGNED_BYTE, 0})),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        glCall("glRenderbufferStorage", {GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, double(widthLimit), 4})),
              calls.end());
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));

    // The width goes back down before the height goes up, so storage at both limits at once is not
    // asked for.
    gl->setCanvasWidth(3);
    gl->setCanvasHeight(-5);
    // A negative size becomes 1, which keeps the drawing buffer from being empty.
    EXPECT_EQ(gl->canvasHeight, 1);
    gl->setCanvasHeight(INT_MAX);
    EXPECT_EQ(gl->canvasHeight, heightLimit);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    gl->setCanvasHeight(2);
    gl->clearColor(0, 0, 1, 1);
    gl->clear(GL_COLOR_BUFFER_BIT);
    // (2, 1) is the last pixel of the 3 x 2 canvas, so the clear has to reach the far corner after
    // all the resizing.
    expectNear(readPixel(*gl.get(), 2, 1), {0, 0, 255, 255}, 0, "the resized drawing buffer");

    // Sizes given before the context has a GL context are fitted when it takes one.
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> late = WebGLRenderingContextBase::create(false);
    late->setCanvasWidth(kHuge);
    late->setCanvasHeight(-1);
    // Takes the GL context now; the sizes set above could not be fitted earlier because the limits
    // come with it.
    EXPECT_TRUE(late->makeContextCurrent());
    EXPECT_EQ(late->canvasWidth, widthLimit);
    EXPECT_EQ(late->canvasHeight, 1);
    EXPECT_EQ(late->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGLHostileCallsTest, TheScreenCanvasTakesHugeRectanglesAsGivenAndCopiesNothingPastItsBuffer) {
    // Scale 2, offset (10, 0): a window of 160 x 240 at ratio 2 with the canvas at (5, 0).
    StageMetrics::setScreen(160, 240, 2);
    StageMetrics::setCanvasWidth(160);
    StageMetrics::setCanvasHeight(240);
    StageMetrics::setCanvasStyleLeft(5);
    NativeRef<WebGLRenderingContext> screen = WebGLRenderingContextBase::create(true);
    // The box must pass unscaled: at scale 2 the x of 2000000000 would be 4000000000, past the
    // 2147483647 that a GLint holds. The log holds exactly this one call.
    EXPECT_EQ(callsOf([&] { screen->viewport(2000000000, -2000000000, 4, 4); }),
              Calls{glCall("glViewport", {2000000000, -2000000000, 4, 4})});
    NativeRef<WebGLTexture> texture = screen->createTexture();
    screen->bindTexture(GL_TEXTURE_2D, texture.get());
    screen->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
    // The source pixel lies wholly outside the drawing buffer, so there is nothing to copy; WebGL
    // does not treat that as an error. Here x + width is 2^31, which overflows 32 signed bits if
    // added carelessly.
    EXPECT_TRUE(callsOf([&] { screen->copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, INT_MAX, 0, 1, 1); }).empty());
    EXPECT_EQ(screen->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A framebuffer WebGL calls incomplete, by its own rules or by GL's, is neither cleared, drawn on,
// read nor copied from by GL; attachments WebGL 1 refuses and mipmaps for a texture whose size is
// no power of two never reach GL either.
TEST_F(WebGLHostileCallsTest, CallsWebGLRefusesOnFramebuffersAndTexturesNeverReachGL) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    // The program, buffers and textures are valid, so in the rows below only the framebuffer can
    // be the reason for a refusal.
    NativeRef<WebGLProgram> program = texturedProgram(*gl.get());
    gl->useProgram(program.get());
    const Quad q = quad(*gl.get(), -1, -1, 1, 1);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // 3 x 5 has no side that is a power of two, which the mipmap row further down needs.
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 5, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
    NativeRef<WebGLRenderbuffer> depth = gl->createRenderbuffer();
    gl->bindRenderbuffer(GL_RENDERBUFFER, depth.get());
    // 2 x 2 on purpose: next to a 4 x 4 colour texture it makes the attachments differ in size.
    gl->renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 2, 2);
    NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    // Filled with 7 so that a refused read which still wrote something would show.
    std::vector<uint8_t> pixels(4, 7);
    // Builds the same six rows for each way of being incomplete, with the reason in the label. The
    // set covers clearing, both kinds of draw, reading and both kinds of copy, so one left
    // unchecked would be caught in either run.
    const auto refusedOnIncomplete = [&](const std::string& why) {
        return std::vector<HostileCase>{
            {"clear, " + why, [&] { gl->clear(GL_COLOR_BUFFER_BIT); }, GL_INVALID_FRAMEBUFFER_OPERATION, false},
            {"drawArrays, " + why, [&] { gl->drawArrays(GL_TRIANGLES, 0, 3); }, GL_INVALID_FRAMEBUFFER_OPERATION,
             false},
            {"drawElements, " + why, [&] { gl->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0); },
             GL_INVALID_FRAMEBUFFER_OPERATION, false},
            {"readPixels, " + why,
             [&] { gl->readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels, kElementUint8); },
             GL_INVALID_FRAMEBUFFER_OPERATION, false},
            {"copyTexImage2D, " + why, [&] { gl->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 2, 2, 0); },
             GL_INVALID_FRAMEBUFFER_OPERATION, false},
            {"copyTexSubImage2D, " + why, [&] { gl->copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1); },
             GL_INVALID_FRAMEBUFFER_OPERATION, false},
        };
    };
    // GL finds a framebuffer without images incomplete; WebGL finds one of two sizes so.
    runTable(*gl.get(), refusedOnIncomplete("nothing attached"));
    // From here the framebuffer has images, so the second run no longer fails for want of an
    // attachment.
    gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.get());
    NativeRef<WebGLTexture> colour = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, colour.get());
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
    gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 0);
    runTable(*gl.get(), refusedOnIncomplete("sizes differ"));
    // Checked after both runs: neither refused read touched the page's memory.
    EXPECT_EQ(pixels, std::vector<uint8_t>(4, 7));

    // generateMipmap works on the bound texture, so the 3 x 5 one has to replace the colour
    // texture before the next table.
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 5, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
    // WebGL 1 attaches level 0 only and has a single colour attachment point, so level 1 and the
    // point after COLOR_ATTACHMENT0 are refused although the texture itself is fine.
    runTable(*gl.get(),
             {{"framebufferTexture2D at level 1",
               [&] { gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 1); },
               GL_INVALID_VALUE, false},
              {"framebufferTexture2D at no attachment point",
               [&] { gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + 1, GL_TEXTURE_2D, colour.get(), 0); },
               GL_INVALID_ENUM, false},
              {"generateMipmap of a 3 x 5 texture", [&] { gl->generateMipmap(GL_TEXTURE_2D); }, GL_INVALID_OPERATION,
               false}});
    // The drawing buffer's own attachment is no page's to change.
    gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    // The texture and renderbuffer are the ones accepted on the framebuffer above, so only the
    // target is wrong here. The closing clear shows the drawing buffer is still complete.
    runTable(*gl.get(),
             {{"framebufferTexture2D into the drawing buffer",
               [&] { gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 0); },
               GL_INVALID_OPERATION, false},
              {"framebufferRenderbuffer into the drawing buffer",
               [&] { gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.get()); },
               GL_INVALID_OPERATION, false},
              {"clear of the drawing buffer", [&] { gl->clear(GL_COLOR_BUFFER_BIT); }, GL_NO_ERROR, true}});
}

TEST_F(WebGLHostileCallsTest, ARefusedReadSaysSo) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(2, 2);
    // Exactly what 2 x 2 RGBA pixels need: 4 pixels of 4 bytes.
    std::vector<uint8_t> pixels(16, 9);
    // One byte short is refused outright; there is no partial read.
    EXPECT_FALSE(gl->readPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, std::span(pixels.data(), 15), kElementUint8));
    // The room is enough, but the array's element type does not go with GL_UNSIGNED_BYTE.
    EXPECT_FALSE(gl->readPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels, kElementFloat32));
    // One row of 2^25 pixels needs 2^27 bytes against the 16 given.
    EXPECT_FALSE(gl->readPixels(0, 0, kHuge, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels, kElementUint8));
    EXPECT_EQ(pixels, std::vector<uint8_t>(16, 9));
    // The same array then takes a correct read, so the refusals above came from the arguments and
    // not from the context's state.
    EXPECT_TRUE(gl->readPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels, kElementUint8));
}

// Reads and state calls a page gets wrong answer the error a browser's WebGL 1 gives, and leave
// the state as it was.
TEST_F(WebGLHostileCallsTest, BadReadsAndStateCallsGiveWebGLsErrors) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(2, 2);
    std::vector<uint8_t> pixels(20, 9);
    // The third argument is how much of the vector the call is told about; it must not exceed the
    // vector's 20 bytes.
    auto read = [&](GLsizei w, GLsizei h, size_t bytes) {
        return [=, &gl, &pixels] {
            gl->readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, std::span(pixels.data(), bytes), kElementUint8);
        };
    };
    // 2^25 x 2^25 pixels of 4 bytes are 2^52 bytes, which is 0 in 32 bits and would then seem to
    // fit into 4. Alignment 3 and conversion 5 are refused for their value, and 0x1234 for naming
    // no parameter, target or mode. The accepted conversion makes no GL call because the context
    // alone keeps it.
    const std::vector<HostileCase> cases = {
        {"readPixels of a negative width", read(-1, 1, 4), GL_INVALID_VALUE, false},
        {"readPixels of a negative height", read(1, -2, 4), GL_INVALID_VALUE, false},
        {"readPixels of 2^25 x 2^25 into 4 bytes", read(kHuge, kHuge, 4), GL_INVALID_OPERATION, false},
        {"readPixels into more than it needs", read(2, 2, 20), GL_NO_ERROR, true},
        {"pixelStorei alignment 3", [&] { gl->pixelStorei(GL_UNPACK_ALIGNMENT, 3); }, GL_INVALID_VALUE, false},
        {"pixelStorei of no parameter", [&] { gl->pixelStorei(0x1234, 1); }, GL_INVALID_ENUM, false},
        {"pixelStorei colorspace conversion 5",
         [&] { gl->pixelStorei(WebGLRenderingContextBase::kUnpackColorspaceConversion, 5); }, GL_INVALID_VALUE, false},
        {"pixelStorei colorspace conversion NONE",
         [&] { gl->pixelStorei(WebGLRenderingContextBase::kUnpackColorspaceConversion, 0); }, GL_NO_ERROR, false},
        {"depthRange near past far", [&] { gl->depthRange(1.0f, 0.5f); }, GL_INVALID_OPERATION, false},
        {"hint of no target", [&] { gl->hint(0x1234, GL_NICEST); }, GL_INVALID_ENUM, false},
        {"hint of no mode", [&] { gl->hint(GL_GENERATE_MIPMAP_HINT, 0x1234); }, GL_INVALID_ENUM, false},
    };
    runTable(*gl.get(), cases);
    // Near equal to far is allowed; only near beyond far is refused.
    gl->depthRange(0.5f, 0.5f);
    // The accepted 0 from the table is what reads back; the refused 5 before it left no trace.
    EXPECT_EQ(gl->getParameter(WebGLRenderingContextBase::kUnpackColorspaceConversion).number(), 0);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    // Until a page sets it, the browser's default conversion.
    NativeRef<WebGLRenderingContext> fresh = offscreenContext(2, 2);
    EXPECT_EQ(fresh->getParameter(WebGLRenderingContextBase::kUnpackColorspaceConversion).number(), 0x9244);
    EXPECT_EQ(fresh->getError(), static_cast<GLenum>(GL_NO_ERROR));
    // An unknown parameter answers with an object value and raises INVALID_ENUM, so a page gets
    // both an answer and an error.
    EXPECT_EQ(fresh->getParameter(0).kind(), kValueObject);
    EXPECT_EQ(fresh->getError(), static_cast<GLenum>(GL_INVALID_ENUM));
    // Asks the first context again after the other one was used, so the answer must come from the
    // right context's state.
    const ScriptValue range = gl->getParameter(GL_DEPTH_RANGE);
    // The size is asserted before the copy, which would otherwise read past a shorter answer.
    ASSERT_EQ(range.byteLength(), 2 * sizeof(GLfloat));
    GLfloat values[2];
    std::memcpy(values, range.bytes(), sizeof values);
    // Both ends are 0.5 from the accepted call, neither the default range of 0 to 1 nor the
    // refused 1 to 0.5.
    EXPECT_EQ(values[0], 0.5f);
    EXPECT_EQ(values[1], 0.5f);
}

}  // namespace
}  // namespace larch
