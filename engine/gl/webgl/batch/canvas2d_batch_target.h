// What the GL batch runs canvas 2D commands on, and what WebGL uploads read a canvas through: the
// canvas 2D context's operations, declared here below the 2D layer and implemented by the canvas
// 2D context, which is found by its type tag.
#pragma once

#include "engine/core/script/script_object.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace larch {

class GLBatchContext;
class Image;

class Canvas2DBatchTarget : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;

    // False when no GL context can be had.
    virtual bool makeCurrent() = 0;
    // The context keeps its batch entry and destroys it with itself.
    virtual void setBatchContext(std::unique_ptr<GLBatchContext> context) = 0;

    virtual void rotate(float angle) = 0;
    virtual void scale(float sx, float sy) = 0;
    virtual void translate(float tx, float ty) = 0;
    virtual void transform(float a, float b, float c, float d, float e, float f) = 0;
    virtual void setTransform(float a, float b, float c, float d, float e, float f) = 0;
    virtual void save() = 0;
    virtual void restore() = 0;
    // The picture into the texture bound, converted to format and type as texImage2D of the canvas
    // converts it (a type of 0 is UNSIGNED_BYTE, a format of 0 RGBA: the calls that name neither).
    virtual void copyTexImage2DToCurrentTexture(int32_t target, int32_t level, int32_t format, int32_t type) = 0;
    // The whole picture as texture uploads take a canvas: straight RGBA, top row first, with its
    // size. False (nothing read) when the canvas cannot be drawn.
    virtual bool readPicture(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    virtual void copyTexSubImage2DToCurrentTexture(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                                                   int32_t format, int32_t type) = 0;
    virtual void beginPath() = 0;
    virtual void closePath() = 0;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void fill() = 0;
    virtual void stroke() = 0;
    virtual void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void quadraticCurveTo(float cpx, float cpy, float x, float y) = 0;
    virtual void nativeArc(bool anticlockwise, float x, float y, float r, float start, float end) = 0;
    virtual void nativeSetFontPath(std::string_view path) = 0;
    virtual void nativeSetTextBaseline(std::string_view text) = 0;
    virtual void nativeSetTextAlign(std::string_view text) = 0;
    virtual void nativeDrawImage(Image* image, float dx, float dy) = 0;
    virtual void nativeDrawImage(Image* image, float dx, float dy, float dw, float dh) = 0;
    virtual void nativeDrawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                 float dh) = 0;
    virtual void nativeSetGlobalAlpha(float alpha) = 0;
    virtual void nativeSetFillStyle(int32_t rgba) = 0;
    virtual void nativeSetLineWidth(int32_t width) = 0;
    virtual void nativeSetLineCap(int32_t cap) = 0;
    virtual void nativeSetStrokeStyle(int32_t rgba) = 0;
    virtual void nativeSetFontInfo(float size, bool isBold, bool isItalic) = 0;
    // The stream carries whole numbers; the script's direct call may clear at fractions.
    virtual void clearRect(float x, float y, float w, float h) = 0;
    virtual void clip() = 0;
    virtual void fillRect(float x, float y, float w, float h) = 0;
    virtual void rect(float x, float y, float w, float h) = 0;
    virtual void strokeText(std::string_view text, float x, float y) = 0;
    virtual void fillText(std::string_view text, float x, float y) = 0;
    virtual void drawToDrawingBuffer() = 0;
    virtual void setCanvasWidth(int32_t w) = 0;
    virtual void setCanvasHeight(int32_t h) = 0;

protected:
    explicit Canvas2DBatchTarget(const ScriptTypeTag& tag) : ScriptObject(tag) {}
};

}  // namespace larch
