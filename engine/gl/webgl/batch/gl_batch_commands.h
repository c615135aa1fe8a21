// The GL batch stream's command ids and how many words each takes, decoded from the words
// themselves where strings and counted operand lists make a command's length vary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace larch::glbatch {

// The commands whose ids the executor names; the plain WebGL operations (1 to 89) are named by
// the operation they call.
enum Command : uint32_t {
    kBindBuffer = 3,
    kBindTexture = 6,
    kCreateBuffer = 90,
    kCreateTexture = 95,
    kTexImage2DImage = 96,
    kTexSubImage2DImage = 97,
    kBindAttribLocation = 98,
    kFirst2D = 3001,
    kDrawImage2D = 3027,
    kLast2D = 3042,
    kSelectContext = 4001,
    kCopyTexImage2DToCurrentTexture = 4002,
    kDrawToDrawingBuffer = 4003,
    kSetCanvasWidth = 4004,
    kSetCanvasHeight = 4005,
};

inline bool isCanvas2DCommand(uint32_t id) { return id >= kFirst2D && id <= kLast2D; }

// One command of the stream: its id, the method of the script context class it stands for, and
// one letter per operand word in order: 'i' int, 'f' float, 'b' bool, 'o' slot, 'l' uniform location (its id), 'm' image id,
// 'c' context id, 's' string (always last). The executor's command lengths and its slot reads
// come from this table, and the recorder's operand forms are exported to script from it, so the
// two ends of the stream cannot disagree. 3027 ('n' image id, n - 1 floats) is decoded on its own.
struct CommandSpec {
    uint32_t id;
    std::string_view name;
    std::string_view operands;
};

inline constexpr CommandSpec kCommandTable[] = {
    {1, "activeTexture", "i"},
    {2, "attachShader", "oo"},
    {3, "bindBuffer", "io"},
    {4, "bindFramebuffer", "io"},
    {5, "bindRenderbuffer", "io"},
    {6, "bindTexture", "io"},
    {7, "blendColor", "ffff"},
    {8, "blendEquation", "i"},
    {9, "blendEquationSeparate", "ii"},
    {10, "blendFunc", "ii"},
    {11, "blendFuncSeparate", "iiii"},
    {12, "clear", "i"},
    {13, "clearColor", "ffff"},
    {14, "clearDepth", "f"},
    {15, "clearStencil", "i"},
    {16, "colorMask", "bbbb"},
    {17, "compileShader", "o"},
    {18, "copyTexImage2D", "iiiiiiii"},
    {19, "copyTexSubImage2D", "iiiiiiii"},
    {20, "cullFace", "i"},
    {21, "deleteBuffer", "o"},
    {22, "deleteFramebuffer", "o"},
    {23, "deleteProgram", "o"},
    {24, "deleteRenderbuffer", "o"},
    {25, "deleteShader", "o"},
    {26, "deleteTexture", "o"},
    {27, "depthFunc", "i"},
    {28, "depthMask", "b"},
    {29, "depthRange", "ff"},
    {30, "detachShader", "oo"},
    {31, "disable", "i"},
    {32, "disableVertexAttribArray", "i"},
    {33, "drawArrays", "iii"},
    {34, "drawElements", "iiii"},
    {35, "enable", "i"},
    {36, "enableVertexAttribArray", "i"},
    {39, "framebufferRenderbuffer", "iiio"},
    {40, "framebufferTexture2D", "iiioi"},
    {41, "frontFace", "i"},
    {42, "generateMipmap", "i"},
    {43, "hint", "ii"},
    {44, "lineWidth", "f"},
    {45, "linkProgram", "o"},
    {46, "pixelStorei", "ii"},
    {47, "polygonOffset", "ff"},
    {48, "renderbufferStorage", "iiii"},
    {49, "sampleCoverage", "fb"},
    {50, "scissor", "iiii"},
    {51, "stencilFunc", "iii"},
    {52, "stencilFuncSeparate", "iiii"},
    {53, "stencilMask", "i"},
    {54, "stencilMaskSeparate", "ii"},
    {55, "stencilOp", "iii"},
    {56, "stencilOpSeparate", "iiii"},
    {57, "texParameterf", "iif"},
    {58, "texParameteri", "iii"},
    {59, "uniform1f", "lf"},
    {60, "uniform1fv", "lf"},
    {61, "uniform1i", "li"},
    {62, "uniform1iv", "li"},
    {63, "uniform2f", "lff"},
    {64, "uniform2fv", "lff"},
    {65, "uniform2i", "lii"},
    {66, "uniform2iv", "lii"},
    {67, "uniform3f", "lfff"},
    {68, "uniform3fv", "lfff"},
    {69, "uniform3i", "liii"},
    {70, "uniform3iv", "liii"},
    {71, "uniform4f", "lffff"},
    {72, "uniform4fv", "lffff"},
    {73, "uniform4i", "liiii"},
    {74, "uniform4iv", "liiii"},
    {75, "uniformMatrix2fv", "lbffff"},
    {76, "uniformMatrix3fv", "lbfffffffff"},
    {77, "uniformMatrix4fv", "lbffffffffffffffff"},
    {78, "useProgram", "o"},
    {79, "validateProgram", "o"},
    {80, "vertexAttrib1f", "if"},
    {81, "vertexAttrib1fv", "if"},
    {82, "vertexAttrib2f", "iff"},
    {83, "vertexAttrib2fv", "iff"},
    {84, "vertexAttrib3f", "ifff"},
    {85, "vertexAttrib3fv", "ifff"},
    {86, "vertexAttrib4f", "iffff"},
    {87, "vertexAttrib4fv", "iffff"},
    {88, "vertexAttribPointer", "iiibii"},
    {89, "viewport", "iiii"},
    {90, "createBuffer", "o"},
    {91, "createFramebuffer", "o"},
    {92, "createProgram", "o"},
    {93, "createRenderbuffer", "o"},
    {94, "createShader", "oi"},
    {95, "createTexture", "o"},
    {96, "texImage2D", "iiiiim"},
    {97, "texSubImage2D", "iiiiiim"},
    {98, "bindAttribLocation", "ois"},
    {3001, "rotate", "f"},
    {3002, "scale", "ff"},
    {3003, "translate", "ff"},
    {3004, "transform", "ffffff"},
    {3005, "setTransform", "ffffff"},
    {3006, "save", ""},
    {3007, "restore", ""},
    {3009, "copyTexImage2DToCurrentTexture", "iii"},
    {3010, "copyTexSubImage2DToCurrentTexture", "iiii"},
    {3011, "beginPath", ""},
    {3012, "closePath", ""},
    {3013, "moveTo", "ff"},
    {3014, "lineTo", "ff"},
    {3015, "fill", ""},
    {3017, "stroke", ""},
    {3018, "bezierCurveTo", "ffffff"},
    {3019, "quadraticCurveTo", "ffff"},
    {3020, "nativeArc", "fffffb"},
    {3022, "nativeSetFontPath", "s"},
    {3024, "nativeSetTextBaseline", "s"},
    {3025, "nativeSetTextAlign", "s"},
    {3027, "nativeDrawImage", "im"},
    {3028, "nativeSetGlobalAlpha", "f"},
    {3029, "nativeSetFillStyle", "i"},
    {3030, "nativeSetLineWidth", "i"},
    {3031, "nativeSetLineCap", "i"},
    {3032, "nativeSetStrokeStyle", "i"},
    {3033, "nativeSetFontInfo", "fbb"},
    {3034, "clearRect", "iiii"},
    {3035, "clip", ""},
    {3036, "fillRect", "ffff"},
    {3037, "rect", "ffff"},
    {3038, "strokeText", "ffs"},
    {3039, "fillText", "ffs"},
    {3040, "drawToDrawingBuffer", ""},
    {3041, "setCanvasWidth", "i"},
    {3042, "setCanvasHeight", "i"},
    {4001, "selectContext", "c"},
    {4002, "copyTexImage2DToCurrentTexture", "iii"},
    {4003, "drawToDrawingBuffer", ""},
    {4004, "setCanvasWidth", "i"},
    {4005, "setCanvasHeight", "i"},
};

// The row of an id, or null when no command has it.
constexpr const CommandSpec* commandSpec(uint32_t id) {
    for (const CommandSpec& spec : kCommandTable)
        if (spec.id == id) return &spec;
    return nullptr;
}

// The letter of operand k of command id; 0 when there is none.
constexpr char operandKind(uint32_t id, size_t k) {
    // No pointer into the table: the sanitizer build cannot compare one with null in a constant.
    for (const CommandSpec& spec : kCommandTable)
        if (spec.id == id) return k < spec.operands.size() ? spec.operands[k] : '\0';
    return '\0';
}

enum class ShapeStatus {
    kOk,
    kUnknown,   // no command has this id
    kTruncated  // its operands (or its string's NUL) lie past the end of the words, or its count is negative
};

struct CommandShape {
    ShapeStatus status = ShapeStatus::kUnknown;
    size_t words = 0;  // with the id word; set when kOk
};

// The shape of the command at words[0]; `words` ends at the buffer's word count.
CommandShape commandShape(std::span<const uint32_t> words);

// The string operand starting at words[0]: its bytes before the NUL, and the words it takes
// (floor(length / 4) + 1); no words when the NUL is not within `words`.
struct StringOperand {
    std::string_view text;
    size_t words = 0;
};
StringOperand stringOperand(std::span<const uint32_t> words);

}  // namespace larch::glbatch
