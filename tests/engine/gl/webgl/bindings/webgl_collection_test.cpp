// WebGL objects a script drops are collected: contexts and textures made and dropped in a loop,
// in the ways a careless game keeps them, are gone after a few frames and a gc(), with their GL
// names; a record the script can still read back keeps its wrapper; native memory decides when a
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

struct HoldCase {
    const char* name;
    const char* make;     // the object `o`
    const char* hold;     // what holds it where the script can read it back
    const char* read;     // that read
    const char* release;  // and what lets go of it
};

// Everything a page can read a WebGL object back from once it has let go of its own reference.
const HoldCase kHoldCases[] = {
    {"bound texture", "gl.createTexture()", "gl.bindTexture(TEXTURE_2D, o);", "gl.getParameter(0x8069)",
     "gl.bindTexture(TEXTURE_2D, null);"},
    {"cube map on unit 3", "gl.createTexture()",
     "gl.activeTexture(0x84C3); gl.bindTexture(0x8513, o); gl.activeTexture(0x84C0);",
     "(gl.activeTexture(0x84C3), gl.getParameter(0x8514))", "gl.activeTexture(0x84C3); gl.bindTexture(0x8513, null);"},
    {"array buffer", "gl.createBuffer()", "gl.bindBuffer(ARRAY_BUFFER, o);", "gl.getParameter(0x8894)",
     "gl.bindBuffer(ARRAY_BUFFER, null);"},
    {"element array buffer", "gl.createBuffer()", "gl.bindBuffer(0x8893, o);", "gl.getParameter(0x8895)",
     "gl.bindBuffer(0x8893, null);"},
    {"attribute's buffer", "gl.createBuffer()",
     "gl.bindBuffer(ARRAY_BUFFER, o); gl.vertexAttribPointer(1, 2, FLOAT, false, 0, 0);"
     "gl.bindBuffer(ARRAY_BUFFER, null);",
     "gl.getVertexAttrib(1, 0x889F)", "gl.vertexAttribPointer(1, 2, FLOAT, false, 0, 0);"},
    {"program in use", "linkedProgram()", "gl.useProgram(o);", "gl.getParameter(0x8B8D)", "gl.useProgram(null);"},
    {"bound framebuffer", "gl.createFramebuffer()", "gl.bindFramebuffer(0x8D40, o);", "gl.getParameter(0x8CA6)",
     "gl.bindFramebuffer(0x8D40, null);"},
    {"bound renderbuffer", "gl.createRenderbuffer()", "gl.bindRenderbuffer(0x8D41, o);", "gl.getParameter(0x8CA7)",
     "gl.bindRenderbuffer(0x8D41, null);"},
    {"texture attached", "gl.createTexture()",
     "gl.bindTexture(TEXTURE_2D, o); gl.bindTexture(TEXTURE_2D, null); fb = gl.createFramebuffer();"
     "gl.bindFramebuffer(0x8D40, fb); gl.framebufferTexture2D(0x8D40, 0x8CE0, TEXTURE_2D, o, 0);",
     "gl.getFramebufferAttachmentParameter(0x8D40, 0x8CE0, 0x8CD1)",
     "gl.framebufferTexture2D(0x8D40, 0x8CE0, TEXTURE_2D, null, 0); gl.bindFramebuffer(0x8D40, null);"},
    {"renderbuffer attached", "gl.createRenderbuffer()",
     "gl.bindRenderbuffer(0x8D41, o); gl.bindRenderbuffer(0x8D41, null); fb = gl.createFramebuffer();"
     "gl.bindFramebuffer(0x8D40, fb); gl.framebufferRenderbuffer(0x8D40, 0x8D00, 0x8D41, o);",
     "gl.getFramebufferAttachmentParameter(0x8D40, 0x8D00, 0x8CD1)",
     "gl.framebufferRenderbuffer(0x8D40, 0x8D00, 0x8D41, null); gl.bindFramebuffer(0x8D40, null);"},
    {"shader attached", "gl.createShader(0x8B31)", "program = gl.createProgram(); gl.attachShader(program, o);",
     "gl.getAttachedShaders(program)[0]", "gl.detachShader(program, gl.getAttachedShaders(program)[0]);"},
};

// What holds a record where the script can read it back holds its wrapper too, as a browser's
// object is one: what the script set on it is there when it gets it back. Once nothing holds it,
// it goes; so does a loop of textures each bound in place of the last.
TEST_F(WebGLCollectionTest, AWrapperLivesWhileItsRecordCanBeReadBack) {
    startScript();
    eval(webglScriptPrelude(8, 8) +
         "var fb = null, program = null, weak = null;"
         "function linkedProgram() {"
         "  var p = gl.createProgram();"
         "  [[0x8B31, 'attribute vec4 a; void main() { gl_Position = a; }'],"
         "   [0x8B30, 'void main() { gl_FragColor = vec4(1.0); }']].forEach(function (s) {"
         "    var shader = gl.createShader(s[0]); gl.shaderSource(shader, s[1]); gl.compileShader(shader);"
         "    gl.attachShader(p, shader); });"
         "  gl.linkProgram(p); return p; }");
    for (const HoldCase& hold : kHoldCases) {
        SCOPED_TRACE(hold.name);
        eval(std::string("(function () { var o = ") + hold.make + "; o.tag = 'kept'; " + hold.hold +
             " weak = new WeakRef(o); })();");
        drawFrames(6);
        collect();
        EXPECT_EQ(evalString(std::string("String(") + hold.read + ".tag)"), "kept");
        EXPECT_TRUE(evalBool(std::string("weak.deref() === ") + hold.read));
        EXPECT_EQ(evalNumber("gl.getError()"), 0);

        eval(hold.release);
        drawFrames(6);
        collect();
        EXPECT_EQ(evalString("typeof weak.deref()"), "undefined");
    }

    const size_t boundBefore = ScriptObject::boundObjectCount();
    eval("(function () { for (var i = 0; i < 10000; ++i) {"
         "  var t = gl.createTexture(); t.tag = i; gl.bindTexture(TEXTURE_2D, t); } })();");
    drawFrames(6);
    collect();
    EXPECT_EQ(evalNumber("gl.getParameter(0x8069).tag"), 9999);
    EXPECT_LE(ScriptObject::boundObjectCount(), boundBefore + 1);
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
