// One WebGL scene drawn twice, through the context's operations and through a GL batch command
// stream, on two off-screen contexts of the same size: the pixels must be the same bytes.
#include "tests/engine/gl/webgl/batch/gl_batch_test_support.h"

#include <array>
#include <bit>
#include <span>

namespace larch {
namespace {

using namespace glbatchtest;

// Renders one scene by direct context calls and again by a recorded command stream, then compares
// the two read-backs byte for byte. Both routes take the same steps: build a program, fill the
// buffers and a small texture, draw into an off-screen texture, and compose that and further draws
// on the canvas. Recorded commands take effect at a flush and direct calls at once, so the batched
// route flushes before a direct call that depends on recorded work. A change to the scene has to
// be made in both routes, or the comparison fails.
constexpr int kSceneSize = 64;
// The matrix is applied on the left of the position, so the arrays below hold their values column
// by column, with the translation in the last four.
constexpr const char* kSceneVertexShader =
    "attribute vec2 position; attribute vec2 uv; uniform mat4 transform; varying vec2 v_uv;"
    "void main() { v_uv = uv; gl_Position = transform * vec4(position, 0.0, 1.0); }";
// The tint multiplies the alpha too, which is what makes the blended draw translucent even where
// the texel is opaque.
constexpr const char* kSceneFragmentShader =
    "precision mediump float; varying vec2 v_uv; uniform sampler2D sampler; uniform vec4 tint;"
    "void main() { gl_FragColor = texture2D(sampler, v_uv) * tint; }";

// A unit quad with texture coordinates, and its two triangles.
constexpr float kSceneVertices[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
// The second triangle starts at the fourth index, byte 6, which is the offset of the last draw of
// the scene.
constexpr uint16_t kSceneIndices[] = {0, 1, 2, 0, 2, 3};
// Bottom row red, green; top row blue, half-transparent white.
constexpr uint8_t kSceneTexels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
constexpr std::array<float, 16> kSceneIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Halves x and y and moves by (0.25, -0.25): the corner (-1, -1) lands on (-0.25, -0.75) and (1,
// 1) on (0.75, 0.25). The picture is off centre, so a flipped or transposed matrix would show.
constexpr std::array<float, 16> kSceneHalf = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.25f, -0.25f, 0, 1};
constexpr std::array<float, 4> kSceneHalfTint = {1, 0.5f, 0.25f, 0.5f};

// Only a view of the caller's memory; size is in bytes, not in elements.
std::span<const uint8_t> sceneBytes(const void* data, size_t size) {
    return {static_cast<const uint8_t*>(data), size};
}

class GLBatchSceneTest : public glbatchtest::GLBatchTest {
protected:
    // The scene through the operations.
    std::vector<uint8_t> drawDirect() {
        NativeRef<WebGLRenderingContext> context = offscreenContext(kSceneSize, kSceneSize);
        WebGLRenderingContextBase& gl = *context.get();
        NativeRef<WebGLShader> vs = gl.createShader(GL_VERTEX_SHADER);
        gl.shaderSource(vs.get(), kSceneVertexShader);
        gl.compileShader(vs.get());
        NativeRef<WebGLShader> fs = gl.createShader(GL_FRAGMENT_SHADER);
        gl.shaderSource(fs.get(), kSceneFragmentShader);
        gl.compileShader(fs.get());
        NativeRef<WebGLProgram> program = gl.createProgram();
        gl.attachShader(program.get(), vs.get());
        gl.attachShader(program.get(), fs.get());
        // Fixed before the link, when GL applies them, so the vertex setup can use 0 and 1 without
        // asking for locations.
        gl.bindAttribLocation(program.get(), 0, "position");
        gl.bindAttribLocation(program.get(), 1, "uv");
        gl.linkProgram(program.get());
        EXPECT_TRUE(gl.getProgramParameter(program.get(), GL_LINK_STATUS).boolean());
        gl.useProgram(program.get());
        NativeRef<WebGLUniformLocation> transform = gl.getUniformLocation(program.get(), "transform");
        NativeRef<WebGLUniformLocation> tint = gl.getUniformLocation(program.get(), "tint");
        // Unit 0 is also the one made active before the textures are bound.
        gl.uniform1i(gl.getUniformLocation(program.get(), "sampler").get(), 0);

        NativeRef<WebGLBuffer> vertices = gl.createBuffer();
        gl.bindBuffer(GL_ARRAY_BUFFER, vertices.get());
        gl.bufferData(GL_ARRAY_BUFFER, sceneBytes(kSceneVertices, sizeof kSceneVertices), GL_STATIC_DRAW);
        NativeRef<WebGLBuffer> indices = gl.createBuffer();
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
        gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, sceneBytes(kSceneIndices, sizeof kSceneIndices), GL_STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.enableVertexAttribArray(1);
        // One vertex is four floats, 16 bytes: the position at byte 0 and the texture coordinates
        // at byte 8.
        gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, 0);
        gl.vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, 8);

        NativeRef<WebGLTexture> checker = gl.createTexture();
        gl.activeTexture(GL_TEXTURE0);
        gl.bindTexture(GL_TEXTURE_2D, checker.get());
        nearest(gl);
        std::vector<uint8_t> texels(std::begin(kSceneTexels), std::end(kSceneTexels));
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels, kElementUint8);

        // The pass: the checker, scaled and moved, into a 16 x 16 texture with a depth buffer.
        NativeRef<WebGLTexture> passTexture = gl.createTexture();
        gl.bindTexture(GL_TEXTURE_2D, passTexture.get());
        nearest(gl);
        // Given no data, this only reserves the storage that the pass draws into.
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
        NativeRef<WebGLFramebuffer> pass = gl.createFramebuffer();
        gl.bindFramebuffer(GL_FRAMEBUFFER, pass.get());
        gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, passTexture.get(), 0);
        NativeRef<WebGLRenderbuffer> depth = gl.createRenderbuffer();
        gl.bindRenderbuffer(GL_RENDERBUFFER, depth.get());
        // The same 16 x 16 size as the colour texture, since attachments of different sizes can
        // leave a framebuffer incomplete.
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 16, 16);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.get());
        EXPECT_EQ(gl.checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        gl.viewport(0, 0, 16, 16);
        gl.clearColor(0.25f, 0.5f, 0.75f, 1);
        gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.enable(GL_DEPTH_TEST);
        gl.depthFunc(GL_LEQUAL);
        // The pass texture is still bound from its setup. Drawing with it would sample the very
        // texture being drawn into, so the checker has to come back first.
        gl.bindTexture(GL_TEXTURE_2D, checker.get());
        gl.uniformMatrix4fv(transform.get(), GL_FALSE, kSceneHalf);
        gl.uniform4f(tint.get(), 1, 1, 1, 1);
        gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
        // The canvas draws all lie at the same depth and rely on their order alone, so the test is
        // switched off before them.
        gl.disable(GL_DEPTH_TEST);
        gl.bindFramebuffer(GL_FRAMEBUFFER, nullptr);

        // The canvas: grey; the pass's picture; a tinted blended fan under a scissor; a draw with
        // green masked out; and one colour sampled through a constant attribute.
        gl.viewport(0, 0, kSceneSize, kSceneSize);
        gl.clearColor(0.5f, 0.5f, 0.5f, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        gl.bindTexture(GL_TEXTURE_2D, passTexture.get());
        // The whole canvas is covered by the pass's picture, enlarged four times from 16 to 64
        // pixels. The white tint set for the pass still holds here.
        gl.uniformMatrix4fv(transform.get(), GL_FALSE, kSceneIdentity);
        gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
        gl.enable(GL_BLEND);
        gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.enable(GL_SCISSOR_TEST);
        // Limits the draw to columns 8 to 47 and rows 8 to 31. The matrix is still the identity,
        // so the fan itself would cover the whole canvas.
        gl.scissor(8, 8, 40, 24);
        gl.bindTexture(GL_TEXTURE_2D, checker.get());
        // Alpha is halved: the opaque texels blend at 0.5 and the half-transparent white one at
        // about 0.25.
        gl.uniform4fv(tint.get(), kSceneHalfTint);
        gl.drawArrays(GL_TRIANGLE_FAN, 0, 4);
        gl.disable(GL_SCISSOR_TEST);
        gl.disable(GL_BLEND);
        // Green keeps what the earlier draws left, so this draw shows whether the mask is obeyed
        // channel by channel.
        gl.colorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
        gl.uniformMatrix4fv(transform.get(), GL_FALSE, kSceneHalf);
        gl.uniform4f(tint.get(), 1, 1, 1, 1);
        gl.drawArrays(GL_TRIANGLE_FAN, 0, 4);
        gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.disableVertexAttribArray(1);
        // With array 1 off, every vertex gets (0.75, 0.25). That falls in the right column of the
        // bottom row, so the triangle is plain green.
        gl.vertexAttrib2f(1, 0.75f, 0.25f);
        gl.uniformMatrix4fv(transform.get(), GL_FALSE, kSceneHalf);
        // Three indices from byte 6 are 0, 2, 3: the second triangle alone, which also tests an
        // offset other than 0.
        gl.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 6);
        // GL keeps an error until it is asked for, so one check at the end answers for the draws
        // above as well.
        EXPECT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
        return readAll(gl, kSceneSize, kSceneSize);
    }

    // The same scene recorded as a recorder does: object creation, state and draws in the stream;
    // shader sources, getters and data uploads as direct calls after a flush.
    std::vector<uint8_t> drawBatched() {
        NativeRef<WebGLRenderingContext> context = offscreenContext(kSceneSize, kSceneSize);
        WebGLRenderingContextBase& gl = *context.get();
        startBatch(gl);
        // Positions in the pool of batch objects: slot() turns one into a stream operand and
        // object() gives the object itself for direct calls.
        enum : size_t { kVs, kFs, kProgram, kVertices, kIndices, kChecker, kPassTexture, kPass, kDepth };
        StreamWriter w;
        w.op(kSelectContext, contextId);
        w.op(kCreateShader, slot(kVs), GL_VERTEX_SHADER).op(kCreateShader, slot(kFs), GL_FRAGMENT_SHADER);
        w.op(kCreateProgram, slot(kProgram));
        // The creates must have run before the sources are set, because shaderSource needs the
        // shader records in these objects.
        flush(w);
        batch->shaderSource(object(kVs), kSceneVertexShader);
        batch->shaderSource(object(kFs), kSceneFragmentShader);
        w.op(kCompileShader, slot(kVs)).op(kCompileShader, slot(kFs));
        w.op(kAttachShader, slot(kProgram), slot(kVs)).op(kAttachShader, slot(kProgram), slot(kFs));
        w.op(kBindAttribLocation, slot(kProgram), 0).text("position");
        w.op(kBindAttribLocation, slot(kProgram), 1).text("uv");
        w.op(kLinkProgram, slot(kProgram)).op(kUseProgram, slot(kProgram));
        // The link has to be done before its status and the uniform locations can be asked for.
        flush(w);
        EXPECT_TRUE(batch->getProgramParameter(object(kProgram), GL_LINK_STATUS).boolean());
        // The stream names a location by its id.
        const uint32_t transform = batch->getUniformLocation(object(kProgram), "transform")->id();
        const uint32_t tint = batch->getUniformLocation(object(kProgram), "tint")->id();
        const uint32_t sampler = batch->getUniformLocation(object(kProgram), "sampler")->id();
        w.op(kUniform1i, sampler, 0);
        w.op(kCreateBuffer, slot(kVertices)).op(kCreateBuffer, slot(kIndices));
        // Both buffers must exist before the direct binds, which choose where the bufferData calls
        // put their bytes.
        flush(w);
        batch->bindBuffer(contextId, GL_ARRAY_BUFFER, object(kVertices));
        gl.bufferData(GL_ARRAY_BUFFER, sceneBytes(kSceneVertices, sizeof kSceneVertices), GL_STATIC_DRAW);
        batch->bindBuffer(contextId, GL_ELEMENT_ARRAY_BUFFER, object(kIndices));
        gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, sceneBytes(kSceneIndices, sizeof kSceneIndices), GL_STATIC_DRAW);
        w.op(kEnableVertexAttribArray, 0).op(kEnableVertexAttribArray, 1);
        // A vertex attribute takes the buffer bound to GL_ARRAY_BUFFER when its pointer is set.
        // The index buffer needs no bind here, as the direct one above still holds.
        w.op(kBindBuffer, GL_ARRAY_BUFFER, slot(kVertices));
        w.op(kVertexAttribPointer, 0, 2, GL_FLOAT, 0, 16, 0).op(kVertexAttribPointer, 1, 2, GL_FLOAT, 0, 16, 8);

        // GL's default minifying filter expects mipmaps. These textures have level 0 only and
        // would sample as incomplete without the nearest filter.
        const auto nearestParameters = [&w] {
            w.op(kTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            w.op(kTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            w.op(kTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            w.op(kTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        };
        w.op(kCreateTexture, slot(kChecker)).op(kActiveTexture, GL_TEXTURE0);
        w.op(kBindTexture, GL_TEXTURE_2D, slot(kChecker));
        nearestParameters();
        // The upload below goes to whatever texture is bound, so the recorded bind has to run
        // first.
        flush(w);
        std::vector<uint8_t> texels(std::begin(kSceneTexels), std::end(kSceneTexels));
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels, kElementUint8);

        w.op(kCreateTexture, slot(kPassTexture)).op(kBindTexture, GL_TEXTURE_2D, slot(kPassTexture));
        nearestParameters();
        flush(w);
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
        // From here to the last flush nothing is called directly, so the pass and all the canvas
        // draws run from a single buffer.
        w.op(kCreateFramebuffer, slot(kPass)).op(kBindFramebuffer, GL_FRAMEBUFFER, slot(kPass));
        w.op(kFramebufferTexture2D, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot(kPassTexture), 0);
        w.op(kCreateRenderbuffer, slot(kDepth)).op(kBindRenderbuffer, GL_RENDERBUFFER, slot(kDepth));
        w.op(kRenderbufferStorage, GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 16, 16);
        w.op(kFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, slot(kDepth));
        w.op(kViewport, 0, 0, 16, 16).op(kClearColor, 0.25f, 0.5f, 0.75f, 1.0f);
        w.op(kClear, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        w.op(kEnable, GL_DEPTH_TEST).op(kDepthFunc, GL_LEQUAL);
        w.op(kBindTexture, GL_TEXTURE_2D, slot(kChecker));
        writeMatrix(w, transform, kSceneHalf);
        w.op(kUniform4f, tint, 1.0f, 1.0f, 1.0f, 1.0f);
        w.op(kDrawElements, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
        // Framebuffer operand 0 stands for none and brings drawing back to the canvas, as the null
        // of the direct route does.
        w.op(kDisable, GL_DEPTH_TEST).op(kBindFramebuffer, GL_FRAMEBUFFER, 0);

        w.op(kViewport, 0, 0, kSceneSize, kSceneSize).op(kClearColor, 0.5f, 0.5f, 0.5f, 1.0f);
        w.op(kClear, GL_COLOR_BUFFER_BIT).op(kBindTexture, GL_TEXTURE_2D, slot(kPassTexture));
        writeMatrix(w, transform, kSceneIdentity);
        w.op(kDrawElements, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
        w.op(kEnable, GL_BLEND).op(kBlendFunc, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        w.op(kEnable, GL_SCISSOR_TEST).op(kScissor, 8, 8, 40, 24);
        w.op(kBindTexture, GL_TEXTURE_2D, slot(kChecker));
        // The four values follow the location directly, with no count word between them.
        w.op(kUniform4fv, tint, kSceneHalfTint[0], kSceneHalfTint[1], kSceneHalfTint[2], kSceneHalfTint[3]);
        w.op(kDrawArrays, GL_TRIANGLE_FAN, 0, 4);
        w.op(kDisable, GL_SCISSOR_TEST).op(kDisable, GL_BLEND);
        w.op(kColorMask, 1, 0, 1, 1);
        writeMatrix(w, transform, kSceneHalf);
        w.op(kUniform4f, tint, 1.0f, 1.0f, 1.0f, 1.0f).op(kDrawArrays, GL_TRIANGLE_FAN, 0, 4);
        w.op(kColorMask, 1, 1, 1, 1);
        w.op(kDisableVertexAttribArray, 1).op(kVertexAttrib2f, 1, 0.75f, 0.25f);
        writeMatrix(w, transform, kSceneHalf);
        w.op(kDrawElements, GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 6);
        flush(w);
        EXPECT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
        return readAll(gl, kSceneSize, kSceneSize);
    }

    // Writes 19 words: the command id, the location, a 0 for no transpose and the 16 values. All
    // 16 are needed, or the next command would be read as part of the matrix.
    static void writeMatrix(StreamWriter& w, GLint location, const std::array<float, 16>& matrix) {
        w.op(kUniformMatrix4fv, location, 0);
        // Each float goes in as its bit pattern, 1.0f as 0x3F800000; a numeric conversion would
        // store the integer 1 instead.
        for (const float value : matrix) w.raw(std::bit_cast<uint32_t>(value));
    }
};

TEST_F(GLBatchSceneTest, TheStreamDrawsTheSameBytesAsTheOperations) {
    const std::vector<uint8_t> direct = drawDirect();
    const std::vector<uint8_t> batched = drawBatched();
    // Checked ahead of the pixels, as a refused command explains a difference better than a count
    // of bytes does.
    EXPECT_FALSE(log.has("ERROR", "glbatch")) << "a command was skipped";
    // Stops the test on a difference in size, because the loop below indexes both vectors by the
    // length of the first.
    ASSERT_EQ(direct.size(), batched.size());
    // The scene is not blank: the pass, the blend and the masked draw each left colours.
    EXPECT_NE(direct[0], direct[(32 * kSceneSize + 32) * 4]);
    // Counts all differing bytes instead of stopping at the first, so a failure tells a stray
    // pixel from a wrong picture.
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i) differing += direct[i] != batched[i];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace larch
