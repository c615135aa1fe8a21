// The names of the classes a page sees (runtime mode 0, batch recorder on and off): every class
// the engine and the adapter register carries its name, and a value's constructor is its class,
// as harnesses and error paths print them.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

constexpr const char* kClassNamesPage = R"HTML(<html><body><script>
var gl, context2d, canvas, done = false;
window.addEventListener('load', function () {
  canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  context2d = document.createElement('canvas').getContext('2d');
  done = true;
});
</script></body></html>)HTML";

class WebClassNamesTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebClassNamesTest, ClassesCarryTheirNamesAndValuesTheirClass) {
    startPage(GetParam(), kClassNamesPage);
    ASSERT_TRUE(framesUntil("done"));
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"WebGLRenderingContext.name", "WebGLRenderingContext"},
        {"CanvasRenderingContext2D.name", "CanvasRenderingContext2D"},
        {"HTMLCanvasElement.name", "HTMLCanvasElement"},
        {"HTMLElement.name", "HTMLElement"},
        {"[Node, Text, HTMLAnchorElement, HTMLVideoElement, HTMLInputElement, HTMLTextAreaElement,"
         " HTMLScriptElement].map(function (c) { return c.name; }).join()",
         "Node,Text,HTMLAnchorElement,HTMLVideoElement,HTMLInputElement,HTMLTextAreaElement,HTMLScriptElement"},
        {"[Image, ImageData, Event, CustomEvent, XMLHttpRequest, WebSocket, Audio, Blob]"
         ".map(function (c) { return c.name; }).join()",
         "HTMLImageElement,ImageData,Event,CustomEvent,XMLHttpRequest,WebSocket,Audio,Blob"},
        {"['WebGLObject', 'WebGLBuffer', 'WebGLFramebuffer', 'WebGLProgram', 'WebGLRenderbuffer', 'WebGLShader',"
         " 'WebGLTexture', 'WebGLExtension', 'GLBatch', 'BatchObject'].map(function (n) {"
         " return larch_native[n].name === n; }).join()",
         "true,true,true,true,true,true,true,true,true,true"},
        // A page tells a gradient style from a colour by its class, as in a browser.
        {"[typeof CanvasGradient, context2d.createLinearGradient(0, 0, 1, 1) instanceof CanvasGradient,"
         " context2d.createRadialGradient(0, 0, 1, 1, 1, 2) instanceof CanvasGradient, CanvasGradient.name,"
         " context2d.createLinearGradient(0, 0, 1, 1).constructor === CanvasGradient].join()",
         "function,true,true,CanvasGradient,true"},
        {"try { new CanvasGradient(); 'made' } catch (e) { e.name }", "TypeError"},
        {"[context2d instanceof CanvasRenderingContext2D, canvas instanceof HTMLCanvasElement,"
         " new Image() instanceof HTMLImageElement, document.createElement('img') instanceof HTMLImageElement].join()",
         "true,true,true,true"},
        {"gl.constructor.name", "WebGLRenderingContext"},
        {"gl.constructor === WebGLRenderingContext", "true"},
        {"context2d.constructor.name", "CanvasRenderingContext2D"},
        {"canvas.constructor.name + ' ' + (canvas.constructor === HTMLCanvasElement)", "HTMLCanvasElement true"},
        {"document.createElement('div').constructor.name", "HTMLElement"},
        {"Object.keys(WebGLRenderingContext).indexOf('name') < 0 && !gl.propertyIsEnumerable('constructor')",
         "true"},
        {"WebGLRenderingContext.prototype.constructor === WebGLRenderingContext", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(c.script), c.expected) << c.script << (GetParam() ? " batching" : "");
    // The records a context hands out are of their classes (the batch recorder hands out its own
    // handles instead).
    if (!GetParam()) {
        EXPECT_EQ(js("[gl.createTexture(), gl.createBuffer(), gl.createProgram()].map(function (o) {"
                     " return o.constructor.name + ':' + (o instanceof larch_native[o.constructor.name]) +"
                     " ':' + (o instanceof larch_native.WebGLObject); }).join()"),
                  "WebGLTexture:true:true,WebGLBuffer:true:true,WebGLProgram:true:true");
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebClassNamesTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
