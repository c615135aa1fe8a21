// WebGL objects a script drops are collected: contexts and textures made and dropped in a loop,
// in the ways a careless game keeps them, are gone after a few frames and a gc(), with their GL
// names; a record still bound in a live context outlives its wrapper; native memory decides when a
// collection is due.
#include "tests/engine/gl/webgl/bindings/webgl_binding_fixture.h"
#include "tests/support/stack_wipe.h"

#include <string>
#include <vector>

namespace larch::webgltest {
namespace {

class WebGLCollectionTest : public WebGLScriptTest {
protected:
    // Frames drawn: the per-frame release of wrappers not handed out for more than four of them.
    static void drawFrames(int count) {
        for (int i = 0; i < count; ++i) ScriptObject::sweepRecentWrappers();
    }
    // The collection a game's gc() asks for, made between script calls: from inside one, the
    // collector's scan of the native stack may still find a wrapper the script has just used.
    // From a wiped stack, with values looked up in frames of their own (stack_wipe.h).
    void collect() {
        testing::wipeStackBelow();
        engine->scriptEngine->gc();
    }
    template <class T>
    [[gnu::noinline]] T* nativeOf(const std::string& expression) {
        return jsc::nativeObjectOf<T>(ctx(), eval(expression));
    }

    int liveCount(const std::string& weakRefs) {
        return static_cast<int>(
            evalNumber(weakRefs + ".filter(function (w) { return w.deref() !== undefined; }).length"));
    }

    // The GL texture names behind the live entries of an array of weak references.
    std::vector<GLuint> textureNames(const std::string& weakRefs, int count) {
        std::vector<GLuint> names;
        for (int i = 0; i < count; ++i) {
            auto* texture = jsc::nativeObjectOf<WebGLTexture>(ctx(), eval(weakRefs + "[" + std::to_string(i) + "].deref()"));
            if (texture) names.push_back(texture->name);
        }
        return names;
    }

    bool isTextureName(GLuint name) {
        primary()->makeCurrent();
        return glIsTexture(name) == GL_TRUE;
    }
};

struct DropCase {
    const char* name;
    // Runs once per context with `gl` and `t` (a texture made by gl) in scope.
    const char* keep;
};

// How a game may leave what it made: wrappers and bindings that point at each other must not keep
// one another alive.
const DropCase kDropCases[] = {
    {"made and dropped", ""},
    {"texture bound and filled", "gl.bindTexture(TEXTURE_2D, t);"
                                 "gl.texImage2D(TEXTURE_2D, 0, RGBA, 8, 8, 0, RGBA, UNSIGNED_BYTE, new Uint8Array(256));"},
    {"bound texture and context point at each other",
     "gl.bindTexture(TEXTURE_2D, t); t.owner = gl; gl.textures = [t];"},
    {"texture attached to a bound framebuffer",
     "var fb = gl.createFramebuffer(); gl.bindFramebuffer(0x8D40, fb);"
     "gl.framebufferTexture2D(0x8D40, 0x8CE0, TEXTURE_2D, t, 0); fb.texture = t; t.framebuffer = fb; gl.fb = fb;"
     "var b = gl.createBuffer(); gl.bindBuffer(ARRAY_BUFFER, b); b.gl = gl;"},
};

TEST_F(WebGLCollectionTest, ContextsAndTexturesDroppedInALoopAreCollectedWithTheirGLNames) {
    startScript();
    eval("var N = larch_native, RGBA = 0x1908, UNSIGNED_BYTE = 0x1401, TEXTURE_2D = 0x0DE1, ARRAY_BUFFER = 0x8892;");
    const size_t boundBefore = ScriptObject::boundObjectCount();
    const size_t memoryBefore = ScriptObject::liveNativeMemory();
    constexpr int kCount = 20;
    for (const DropCase& drop : kDropCases) {
        SCOPED_TRACE(drop.name);
        eval(std::string("var weakContexts = [], weakTextures = [];"
                         "(function () { for (var i = 0; i < ") + std::to_string(kCount) +
             "; ++i) { var gl = N.WebGLRenderingContext.create(false); var t = gl.createTexture(); " + drop.keep +
             " weakContexts.push(new WeakRef(gl)); weakTextures.push(new WeakRef(t)); } })();");
        const std::vector<GLuint> names = textureNames("weakTextures", kCount);
        ASSERT_EQ(names.size(), static_cast<size_t>(kCount));
        EXPECT_GT(ScriptObject::liveNativeMemory(), memoryBefore);

        // New wrappers are kept until more than four frames have passed.
        collect();
        EXPECT_EQ(liveCount("weakContexts"), kCount);
        EXPECT_EQ(liveCount("weakTextures"), kCount);

        drawFrames(6);
        collect();
        EXPECT_EQ(liveCount("weakContexts"), 0);
        EXPECT_EQ(liveCount("weakTextures"), 0);
        EXPECT_EQ(ScriptObject::boundObjectCount(), boundBefore);
        EXPECT_EQ(ScriptObject::liveNativeMemory(), memoryBefore);
        for (GLuint name : names) EXPECT_FALSE(isTextureName(name)) << "texture " << name;
    }
}

// A binding holds the record, not its wrapper: the script's object goes, the GL texture stays until
// the binding does.
TEST_F(WebGLCollectionTest, ARecordHeldOnlyByItsBindingOutlivesItsWrapper) {
    startScript();
    eval(webglScriptPrelude(8, 8) + "var t = gl.createTexture(); gl.bindTexture(TEXTURE_2D, t);"
                                    "t.note = 'first'; var weak = new WeakRef(t); t = null;");
    auto* texture = nativeOf<WebGLTexture>("weak.deref()");
    ASSERT_NE(texture, nullptr);
    const GLuint name = texture->name;

    drawFrames(6);
    collect();
    EXPECT_EQ(evalString("typeof weak.deref()"), "undefined");
    EXPECT_TRUE(isTextureName(name));
    // Handed out again, it is the same record under a new wrapper.
    auto* bound = nativeOf<WebGLTexture>("gl.getParameter(0x8069)");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->name, name);
    EXPECT_EQ(evalString("typeof gl.getParameter(0x8069).note"), "undefined");

    eval("gl.bindTexture(TEXTURE_2D, null);");
    drawFrames(6);
    collect();
    EXPECT_FALSE(isTextureName(name));
}

TEST_F(WebGLCollectionTest, NativeMemoryOfContextsAndTexturesDecidesWhenACollectionIsDue) {
    startScript();
    eval(webglScriptPrelude(64, 32) + "var t = gl.createTexture(); gl.bindTexture(TEXTURE_2D, t);"
                                      "gl.texImage2D(TEXTURE_2D, 0, RGBA, 16, 8, 0, RGBA, UNSIGNED_BYTE, null);"
                                      "var cube = gl.createTexture(); gl.bindTexture(0x8513, cube);"
                                      "gl.texImage2D(0x8515, 0, RGBA, 4, 4, 0, RGBA, UNSIGNED_BYTE, null);"
                                      "gl.texImage2D(0x8515, 1, RGBA, 2, 2, 0, RGBA, UNSIGNED_BYTE, null);");
    WebGLRenderingContextBase* gl = nativeContext("gl");
    ASSERT_NE(gl, nullptr);
    // The GL context's own share, with its stencil buffer, and the drawing buffer's texture.
    EXPECT_EQ(gl->nativeMemoryCost(), (size_t{2} << 20) + 64 * 32);
    ASSERT_TRUE(gl->drawingBufferTexture);
    EXPECT_EQ(gl->drawingBufferTexture->nativeMemoryCost(), 64u * 32 * 4);
    EXPECT_EQ(jsc::nativeObjectOf<WebGLTexture>(ctx(), eval("t"))->nativeMemoryCost(), 16u * 8 * 4);
    // Each image uploaded counts for itself: one face's levels 0 and 1 here.
    EXPECT_EQ(jsc::nativeObjectOf<WebGLTexture>(ctx(), eval("cube"))->nativeMemoryCost(), 4u * 4 * 4 + 2 * 2 * 4);

    collect();
    EXPECT_FALSE(ScriptObject::nativeMemoryCollectionDue());
    eval("var dropped = 0; (function () { while (dropped < 40) { N.WebGLRenderingContext.create(false).getError(); ++dropped; } })();");
    EXPECT_TRUE(ScriptObject::nativeMemoryCollectionDue());
    const size_t grown = ScriptObject::liveNativeMemory();
    drawFrames(6);
    collect();
    EXPECT_FALSE(ScriptObject::nativeMemoryCollectionDue());
    EXPECT_LT(ScriptObject::liveNativeMemory(), grown - (size_t{40} << 20));
}

}  // namespace
}  // namespace larch::webgltest
