// The built-in shader texts. Positions arrive in target pixels with y downwards; projectionVector
// is (width / 2, -height / 2). Vertex colours are premultiplied tint and alpha.
#include "engine/render2d/renderer/renderer_shaders.h"

namespace larch::renderer_shaders {

// The vertex shader turns target pixels into clip space and passes texture coordinates and colour
// to whichever fragment shader is linked with it. The plain and colour-transform shaders multiply
// by that colour; blur and glow do not read it. Output is premultiplied throughout. For an 800 x
// 600 target projectionVector is (400, -300), so pixel (0, 0) lands at (-1, 1) and (800, 600) at
// (1, -1).
const char* const kVertex = R"(#version 100
attribute vec2 aVertexPosition;
attribute vec2 aTextureCoord;
attribute vec4 aColor;
uniform vec2 projectionVector;
varying vec2 vTextureCoord;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0), 0.0, 1.0);
    vTextureCoord = aTextureCoord;
    vColor = aColor;
}
)";

// Texel and colour are both premultiplied, so their product is too: (0.5, 0, 0, 0.5) at half tint
// and alpha gives (0.25, 0, 0, 0.25).
const char* const kTexture = R"(#version 100
precision lowp float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
void main() {
    gl_FragColor = texture2D(uSampler, vTextureCoord) * vColor;
}
)";

// Works on straight colour, hence the division by alpha, skipped at 0, and the multiplication
// after the clamp. With the vector on the left, each matrix column, four consecutive uploaded
// floats, holds the weights of one output channel.
const char* const kColorTransform = R"(#version 100
precision mediump float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform mat4 matrix;
uniform vec4 colorAdd;
uniform sampler2D uSampler;
void main() {
    vec4 t = texture2D(uSampler, vTextureCoord);
    if (t.a > 0.0) t.rgb /= t.a;
    vec4 l = clamp(t * matrix + colorAdd, 0.0, 1.0);
    gl_FragColor = vColor * vec4(l.rgb * l.a, l.a);
}
)";

// Averages 11 equal taps along the blur vector, the outermost a full blur length away: blur (10,
// 0) on a 200-pixel width steps by 0.01, reaching 0.05, or 10 pixels, each way. uTextureSize must
// not be 0.
const char* const kBlur = R"(#version 100
precision mediump float;
varying vec2 vTextureCoord;
uniform vec2 blur;
uniform vec2 uTextureSize;
uniform sampler2D uSampler;
void main() {
    vec2 stepSize = blur / uTextureSize / 5.0;
    vec4 sum = vec4(0.0);
    for (int i = -5; i <= 5; i++) {
        sum += texture2D(uSampler, vTextureCoord + float(i) * stepSize);
    }
    gl_FragColor = sum / 11.0;
}
)";

// Averages alpha over rings weighted 6 down to 0; maxTotal sums the same weights, so the ratio
// holds however many angles rounding lets the loop take. inner 0 gives only the outer glow, 1 only
// the inner. The 0.0001 floors keep the divisions from meeting a zero alpha.
const char* const kGlow = R"(#version 100
precision highp float;
varying vec2 vTextureCoord;
uniform float dist;
uniform float angle;
uniform vec4 color;
uniform float alpha;
uniform float blurX;
uniform float blurY;
uniform float strength;
uniform float inner;
uniform float knockout;
uniform float hideObject;
uniform vec2 uTextureSize;
uniform sampler2D uSampler;
const float kTwoPi = 6.28318530718;
void main() {
    vec2 px = vec2(1.0) / uTextureSize;
    vec4 own = texture2D(uSampler, vTextureCoord);
    // The node's texture holds it upright (v grows downwards), so a positive angle turns the
    // shadow down the screen, as in a browser.
    vec2 offset = vec2(dist * cos(angle) * px.x, -dist * sin(angle) * px.y);
    // A per-pixel turn of the sampling circle, from fract alone: sin of a large argument is NaN
    // on some ES 2.0 implementations, which would leave every sample position NaN.
    float r = kTwoPi / 12.0 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    float total = 0.0;
    float maxTotal = 0.0;
    for (float a = 0.0; a <= kTwoPi; a += kTwoPi / 12.0) {
        for (int i = 1; i <= 7; i++) {
            float fi = float(i);
            vec2 at = vTextureCoord + vec2(fi * blurX * px.x / 7.0 * cos(a + r) - offset.x,
                                           fi * blurY * px.y / 7.0 * sin(a + r) + offset.y);
            total += (7.0 - fi) * texture2D(uSampler, at).a;
            maxTotal += 7.0 - fi;
        }
    }
    own.a = max(own.a, 0.0001);
    own.rgb /= own.a;
    float outer = total / maxTotal * strength * alpha * (1.0 - inner) * max(min(hideObject, knockout), 1.0 - own.a);
    float innerGlow = (maxTotal - total) / maxTotal * strength * alpha * inner * own.a;
    own.a = max(own.a * knockout * (1.0 - hideObject), 0.0001);
    vec3 m1 = mix(own.rgb, color.rgb, innerGlow / (innerGlow + own.a));
    vec3 m2 = mix(m1, color.rgb, outer / (innerGlow + own.a + outer));
    float outA = min(own.a + outer + innerGlow, 1.0);
    gl_FragColor = vec4(m2 * outA, outA);
}
)";

}  // namespace larch::renderer_shaders
