// How the game's screen canvas maps onto the screen: window and backing sizes from the platform,
// canvas size and style from the game, and the derived scale and offset from canvas pixels to
// backing pixels. Process-wide values; main thread only.
#pragma once

#include <array>

namespace larch {

class NativeContext;

class StageMetrics {
public:
    // Every value back to its default; the context is the one that asks for view fits.
    static void reset(NativeContext* context);
    // Forgets the context when it is the bound one (it is being destroyed).
    static void forgetContext(NativeContext* context);
    static NativeContext* context();

    // The player's start: window inner size in points and the device pixel ratio; the backing
    // size is each inner dimension times the ratio, truncated.
    static void setScreen(int width, int height, float devicePixelRatio);
    // The GL view's resize, in points; then the context's onResize.
    static void resize(int width, int height);

    static void setCanvasWidth(int width);
    static void setCanvasHeight(int height);
    static void setCanvasStyleLeft(int left);
    static void setCanvasStyleTop(int top);
    // A page's CSS offsets, fraction kept (left: 10.5px shows half a pixel over, as in a browser).
    static void setCanvasCssLeft(double left);
    static void setCanvasCssTop(double top);
    // Negative sizes are stored as their absolute values (2147483648 for INT_MIN).
    static void setCanvasStyleWidth(int width);
    static void setCanvasStyleHeight(int height);
    // A page's CSS length for the style size, fraction kept (187.5px shows 187.5 wide, as in a
    // browser); a negative one is its size, not a number none, and 0 a box of none on that side
    // (the int setters' 0 is a free side, following the other). The int setters stay the device's.
    static void setCanvasCssWidth(double width);
    static void setCanvasCssHeight(double height);
    // The device's transform, in CSS's matrix order. A scale (b and c 0) gives the style size
    // (trunc(a x canvas width + b x canvas height), and c, d for the height), then and at each
    // canvas size, and a negative one mirrors the picture in place; a turn or skew keeps the style
    // size and turns the box about its centre. The translation moves the box.
    static void setCanvasStyleTransform(float a, float b, float c, float d, float tx, float ty);
    // A page's CSS transform: the box the page laid out, turned and scaled about the origin as a
    // browser shows it; the style size stays the page's. Its translation is tx, ty pixels plus
    // fractions of the box's width and height (a percentage). The identity is none.
    static void setCanvasCssTransform(float a, float b, float c, float d, float tx, float ty, double txOfWidth,
                                      double txOfHeight, double tyOfWidth, double tyOfHeight);
    // The point a page's transform keeps still, as its transform-origin: pixels plus a fraction of
    // the box on each side (a browser's is the box's centre).
    static void setCanvasTransformOrigin(double x, double xFraction, double y, double yFraction);
    // Kept for the native renderer; they do not enter the derived values.
    static void setCanvasScaleFactor(float f0, float f1, float f2);

    static int getWindowInnerWidth();
    static int getWindowInnerHeight();
    static int getBackingWidth();
    static int getBackingHeight();
    static int getCanvasWidth();
    static int getCanvasHeight();
    static double getCanvasStyleLeft();
    static double getCanvasStyleTop();
    static double getCanvasStyleWidth();
    static double getCanvasStyleHeight();
    // The box the canvas shows in, in CSS pixels: the style size, where a side left free (0) follows
    // the other by the canvas's aspect, and both free are the canvas's own size, as in a browser.
    static double getCanvasBoxWidth();
    static double getCanvasBoxHeight();
    // The box as shown: the box scaled by the style's scale transform (the page's rect), the
    // box itself being what the canvas's client size rounds.
    static double getCanvasShownWidth();
    static double getCanvasShownHeight();
    // Where the box as shown starts, in CSS pixels: its style offset moved by the transform about
    // its origin (a mirrored side starts where its far edge lands).
    static double getCanvasShownLeft();
    static double getCanvasShownTop();
    // A negative scale shows the picture mirrored on that axis, in place of its box.
    static bool isCanvasMirroredX();
    static bool isCanvasMirroredY();
    static bool hasTransform();
    // The transform turns or skews the canvas: it is shown through its placement, and the scale
    // and offsets below keep the box unturned where it stands.
    static bool isCanvasTurned();
    // Canvas pixels to backing pixels, rows counted down: x = a cx + c cy + e, y = b cx + d cy + f,
    // as {a, b, c, d, e, f}.
    static std::array<double, 6> getCanvasPlacement();
    static float getDevicePixelRatio();
    static float getCanvasScaleFactorX();
    static float getCanvasScaleFactorY();
    static float getScaleX();
    static float getScaleY();
    static float getOffsetX();
    static float getOffsetY();
    // The canvas's lowest row in GL's rows, which count up from the bottom of the backing: where
    // canvas row 0 of a viewport, scissor or read on the screen lands. The offset above counts
    // down from the top, as the style does.
    static float getGLOffsetY();

    // A device pixel position or span mapped through the scale and offsets, before GL truncates it:
    // one within float error of a whole pixel is that pixel (640 x 1.171875 comes out a hair under
    // 750, and truncated lost the box's last column); any other fraction is kept.
    static double nearWholePixel(double value);
};

}  // namespace larch
