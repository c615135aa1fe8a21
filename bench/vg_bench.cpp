// The cost of the canvas renderer: a fillText of a 20-character Latin and Chinese string through
// the vector context and its GL backend against a plain pango/cairo draw of the same text, and a
// frame of path fills against bare GL drawing the same stars pre-triangulated. Same context, same
// run; prints the ratios.
#include "engine/gl/gl_state.h"
#include "engine/render2d/font_cache.h"
#include "engine/render2d/vg_context.h"
#include "engine/render2d/vg_gl_backend.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The sizes of the offscreen target. The vertex shader in makeBareGL has half of 512 written out
// as 256.0, and the star and ring grids are laid out for 512 as well, so a change here has to be
// made there too.
constexpr int kWidth = 512;
constexpr int kHeight = 512;
constexpr int kStars = 200;
constexpr const char* kText = "Hello 你好, larch 世界 !";  // 20 characters
constexpr float kPi = std::numbers::pi_v<float>;

// A ten-point concave star's corners around (cx, cy).
std::vector<std::array<float, 2>> starPoints(float cx, float cy, float r) {
    // Even corners lie on the outer radius and odd ones at 0.45 of it, 36 degrees apart, starting
    // from (cx, cy - r). With r = 18 the odd corners are 8.1 from the centre. makeBareGL relies on
    // this even and odd order to pick its triangles.
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i < 10; i++) {
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float radius = i % 2 ? r * 0.45f : r;
        points.push_back({cx + std::cos(a) * radius, cy + std::sin(a) * radius});
    }
    return points;
}

// Holds what the engine, bare GL and cairo frames draw with. Members are destroyed in reverse
// order, so the GL state goes before the context, and the context handle before this reference to
// the display.
struct BenchWorld {
    std::shared_ptr<platform::GLDisplay> display;
    std::unique_ptr<platform::GLContextHandle> glContext;
    std::unique_ptr<larch::GLState> state;
    GLuint colour = 0, stencil = 0, framebuffer = 0;
    std::unique_ptr<larch::VGContext> vg;
    std::unique_ptr<larch::FontCache> fonts;
    larch::FontSelection selection;
    // The bare GL side.
    GLuint program = 0, buffer = 0;
    GLint colourLocation = -1;
    int starVertices = 0;
    // The plain pango/cairo side.
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoFontDescription* description = nullptr;

    // Builds the three sides in order of need and stops at the first failure, which can leave
    // later members null or zero; the destructor checks for that.
    bool start() {
        std::string error;
        display = platform::GLDisplay::open(&error);
        if (!display) return false;
        // The context has to be current before any GL call below, and the GLState has to be
        // installed before its static functions are used.
        glContext = platform::GLContextHandle::create(display, {}, &error);
        if (!glContext || !glContext->makeCurrent()) return false;
        state = std::make_unique<larch::GLState>();
        state->initVertexAttribs();
        larch::GLState::makeCurrent(state.get(), false);

        colour = larch::GLState::genTexture();
        larch::GLState::bindTexture(GL_TEXTURE_2D, colour);
        // The null pointer allocates the texture without uploading pixels.
        larch::GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        stencil = larch::GLState::genRenderbuffer();
        larch::GLState::bindRenderbuffer(GL_RENDERBUFFER, stencil);
        larch::GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kWidth, kHeight);
        framebuffer = larch::GLState::genFramebuffer();
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        larch::GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        larch::GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        larch::GLState::viewport(0, 0, kWidth, kHeight);
        // The backend is handed the names of the framebuffer and stencil buffer, so both must
        // exist by now. The context takes the backend over through the unique_ptr.
        vg = larch::VGContext::create(std::make_unique<larch::VGGLBackend>(7, false, framebuffer, stencil), true);
        fonts = larch::FontCache::create(&error);
        if (!vg || !fonts) return false;
        selection.family = "PingFang SC";
        return makeBareGL() && makeCairo();
    }

    // Prepares everything bareGLFills needs, so that its timed part only sets colours and draws.
    // Compile results aren't checked one by one: a shader that fails to compile also makes the
    // link fail, and the link status is what is returned.
    bool makeBareGL() {
        auto compile = [](GLenum type, const char* source) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            return shader;
        };
        program = glCreateProgram();
        // Maps pixels to clip space: 0 becomes -1, 256 becomes 0 and 512 becomes 1.
        glAttachShader(program, compile(GL_VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = "
                                                          "vec4(p.x / 256.0 - 1.0, p.y / 256.0 - 1.0, 0.0, 1.0); }"));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                        "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }"));
        // An attribute binding takes effect at the next link, so this has to come before
        // glLinkProgram. bareGLFills uses location 0 without asking for it.
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        colourLocation = glGetUniformLocation(program, "c");
        // Each star as triangles: its inner pentagon as a fan and the five spikes.
        std::vector<float> triangles;
        for (int s = 0; s < kStars; s++) {
            const auto pts = starPoints(static_cast<float>(20 + (s % 20) * 24), static_cast<float>(20 + (s / 20) * 48), 18);
            // The inner pentagon's corners are the odd points, so the fan from point 1 is (1, 3,
            // 5), (1, 5, 7) and (1, 7, 9).
            for (int k = 1; k + 1 < 5; k++)
                for (int v : {1, 1 + 2 * k, 3 + 2 * k})
                    triangles.insert(triangles.end(), {pts[static_cast<size_t>(v % 10)][0], pts[static_cast<size_t>(v % 10)][1]});
            // A spike is an outer point with the inner points on either side. The remainder by 10
            // wraps the indices: k = 0 gives (9, 0, 1) and k = 1 gives 11, 2, 3, which is (1, 2,
            // 3).
            for (int k = 0; k < 5; k++)
                for (int v : {2 * k + 9, 2 * k, 2 * k + 1})
                    triangles.insert(triangles.end(), {pts[static_cast<size_t>(v % 10)][0], pts[static_cast<size_t>(v % 10)][1]});
        }
        // Three fan triangles and five spikes make 8 triangles, so 24 vertices a star. Each vertex
        // is two floats, hence the division by 2.
        starVertices = static_cast<int>(triangles.size() / 2 / kStars);
        buffer = larch::GLState::genBuffer();
        larch::GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
        larch::GLState::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(float)),
                                   triangles.data(), GL_STATIC_DRAW);
        larch::GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
        return linked != 0;
    }

    bool makeCairo() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, 64);
        cr = cairo_create(surface);
        description = pango_font_description_from_string("PingFang SC 24px");
        // cairo_create on a failed surface returns a context in an error state, so this one status
        // covers both.
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }

    // The vector context goes first, while the GL context, the GL state and the fonts still exist.
    // The current pointer is cleared last because the state it points to is destroyed right after
    // this body.
    ~BenchWorld() {
        vg.reset();
        if (fonts) fonts->clearAll();
        if (description) pango_font_description_free(description);
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        larch::GLState::current = nullptr;
    }
};

// Built on the first call, which is in main, and destroyed after main returns.
BenchWorld& world() {
    static BenchWorld instance;
    return instance;
}

// The draw command is built anew each time, so its cost is part of the measurement. glFinish makes
// the timing include the drawing and not just the issuing of commands.
void engineText(BenchWorld& w) {
    w.vg->beginFrame(kWidth, kHeight, 1.0f);
    w.vg->drawTextCommand(larch::TextDrawCommand::createFill(*w.fonts, w.selection, kText, 0x202020FFu, false, false,
                                                             larch::kBaselineAlphabetic, larch::kTextAlignLeft,
                                                             larch::kVGIdentity, 10, 40, 24, 0));
    w.vg->endFrame(true);
    glFinish();
}

// A new layout each time keeps pango's shaping inside the measurement. The image surface is drawn
// by the CPU, so a flush is enough to end the frame.
void cairoText(BenchWorld& w) {
    PangoLayout* layout = pango_cairo_create_layout(w.cr);
    pango_layout_set_font_description(layout, w.description);
    pango_layout_set_text(layout, kText, -1);
    // The surface is kept between runs, so the last text is wiped first; OVER must then be
    // restored or the text itself would clear pixels.
    cairo_set_operator(w.cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(w.cr);
    cairo_set_operator(w.cr, CAIRO_OPERATOR_OVER);
    // 0.125 is close to the 0x20 of the engine's colour, 32 / 255.
    cairo_set_source_rgb(w.cr, 0.125, 0.125, 0.125);
    // Pango places a layout by its top left corner, so this y isn't a baseline.
    cairo_move_to(w.cr, 10, 10);
    pango_cairo_show_layout(w.cr, layout);
    cairo_surface_flush(w.surface);
    g_object_unref(layout);
}

// Draws the same stars in the same two colours as bareGLFills, 20 to a row in 10 rows. Working out
// the corners is inside the timed part here.
void engineFills(BenchWorld& w) {
    w.vg->beginFrame(kWidth, kHeight, 1.0f);
    for (int s = 0; s < kStars; s++) {
        w.vg->setFillColor(s % 2 ? larch::VGColor{0.9f, 0.6f, 0.1f, 1} : larch::VGColor{0.2f, 0.4f, 0.9f, 1});
        w.vg->beginPath();
        const auto pts = starPoints(static_cast<float>(20 + (s % 20) * 24), static_cast<float>(20 + (s / 20) * 48), 18);
        w.vg->moveTo(pts[0][0], pts[0][1]);
        for (size_t i = 1; i < pts.size(); i++) w.vg->lineTo(pts[i][0], pts[i][1]);
        w.vg->closePath();
        w.vg->fill();
    }
    w.vg->endFrame(true);
    glFinish();
}

// 5000 rings over the frame, each an outline and a hole drawn the same way round.
void addRing(BenchWorld& w, int r) {
    // 100 columns of 5.12 and 50 rows of 10.24 fill the 512 pixels exactly. An outer circle is 4.4
    // wide, so neighbours never overlap; if they did, the even-odd rule would cut holes where they
    // cross in the single path but not in separate ones.
    const float cx = 2.56f + static_cast<float>(r % 100) * 5.12f, cy = 5.12f + static_cast<float>(r / 100) * 10.24f;
    // Each moveTo goes to the point where its arc begins, at angle 0, so that the circle is a
    // subpath of its own.
    w.vg->moveTo(cx + 2.2f, cy);
    w.vg->arc(cx, cy, 2.2f, 0, kPi * 2, larch::kVGHole);
    w.vg->moveTo(cx + 1.1f, cy);
    w.vg->arc(cx, cy, 1.1f, 0, kPi * 2, larch::kVGHole);
}
constexpr int kRings = 5000;

// The rings as one path of 10,000 subpaths by the even-odd rule: each subpath's edges judged
// against all the others.
void engineRingPath(BenchWorld& w) {
    w.vg->beginFrame(kWidth, kHeight, 1.0f);
    w.vg->setFillColor(larch::VGColor{0.2f, 0.4f, 0.9f, 1});
    w.vg->beginPath();
    for (int r = 0; r < kRings; r++) addRing(w, r);
    // The holes depend on the even-odd rule: a point inside the inner circle is enclosed twice and
    // stays empty. Both circles turn the same way, so a nonzero rule would fill it.
    w.vg->fill(true);
    w.vg->endFrame(true);
    glFinish();
}

// The same rings, a path each.
void engineRingEach(BenchWorld& w) {
    w.vg->beginFrame(kWidth, kHeight, 1.0f);
    w.vg->setFillColor(larch::VGColor{0.2f, 0.4f, 0.9f, 1});
    for (int r = 0; r < kRings; r++) {
        w.vg->beginPath();
        addRing(w, r);
        w.vg->fill(true);
    }
    w.vg->endFrame(true);
    glFinish();
}

// Sets its bindings afresh, since an engine frame runs before it in reportRatio, and undoes the
// attribute, buffer and program at the end.
void bareGLFills(BenchWorld& w) {
    larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, w.framebuffer);
    larch::GLState::useProgram(w.program);
    larch::GLState::bindBuffer(GL_ARRAY_BUFFER, w.buffer);
    larch::GLState::enableVertexAttribArray(0);
    // With a buffer bound the null pointer means offset 0, and 8 is the size of one vertex, two
    // floats.
    larch::GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    for (int s = 0; s < kStars; s++) {
        if (s % 2) glUniform4f(w.colourLocation, 0.9f, 0.6f, 0.1f, 1);
        else glUniform4f(w.colourLocation, 0.2f, 0.4f, 0.9f, 1);
        // Stars lie one after another in the buffer: star 3 starts at vertex 72.
        larch::GLState::drawArrays(GL_TRIANGLES, s * w.starVertices, w.starVertices);
    }
    larch::GLState::disableVertexAttribArray(0);
    larch::GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
    larch::GLState::useProgram(0);
    glFinish();
}

template <void (*Run)(BenchWorld&)>
void bench(benchmark::State& state) {
    for (auto _ : state) Run(world());
}
// These lines only register the benchmarks at start-up. The frames run from main, after start()
// has succeeded.
BENCHMARK(bench<engineText>)->Name("fillText/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench<cairoText>)->Name("fillText/pango-cairo")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench<engineFills>)->Name("pathFills/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench<bareGLFills>)->Name("pathFills/bare-gl")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench<engineRingPath>)->Name("ringFill/one-path")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench<engineRingEach>)->Name("ringFill/path-each")->Unit(benchmark::kMicrosecond);

double timeOf(void (*run)(BenchWorld&)) {
    const auto start = std::chrono::steady_clock::now();
    run(world());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty; of an even
// count it returns the upper middle value, such as index 150 of 300.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Engine and baseline run in turns so that drift touches both alike; the median ratio stands.
void reportRatio(const char* what, void (*engine)(BenchWorld&), void (*baseline)(BenchWorld&), int rounds) {
    std::vector<double> ratios, engineTimes, baseTimes;
    for (int round = 0; round < 20 + rounds; round++) {
        const double e = timeOf(engine);
        const double b = timeOf(baseline);
        // The first 20 rounds warm both sides up and aren't counted, so 300 rounds means 320 runs
        // of each.
        if (round < 20) continue;
        // The ratio is taken within a round, so the printed median may differ from the quotient of
        // the two median times.
        ratios.push_back(e / b);
        engineTimes.push_back(e);
        baseTimes.push_back(b);
    }
    std::printf("%s: engine / baseline = %.2f (engine %.0f us, baseline %.0f us; %.0f vs %.0f per second)\n", what,
                median(ratios), median(engineTimes), median(baseTimes), 1e6 / median(engineTimes),
                1e6 / median(baseTimes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Has to come before the benchmarks, since each frame uses the world without checking it.
    if (!world().start()) {
        std::fprintf(stderr, "vg_bench: no GL context, fonts or baseline program\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    reportRatio("fillText of 20 Latin and Chinese characters", engineText, cairoText, 300);
    reportRatio("a frame of 200 star fills", engineFills, bareGLFills, 300);
    // Both sides are the engine here, so a ratio below 1 means that the single path is the quicker
    // one.
    reportRatio("5000 rings as one even-odd path against a path each", engineRingPath, engineRingEach, 20);
    benchmark::Shutdown();
    return 0;
}
