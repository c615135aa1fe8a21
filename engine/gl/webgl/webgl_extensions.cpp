// The WebGL extension table, the registry built from the GL extension string, and the extension
// objects.
#include "engine/gl/webgl/webgl_extensions.h"

#include "engine/core/script/split_string.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace larch {
namespace {

// Ties the name looked up in the driver's list to the name scripts ask for and the id that the
// functions below switch on.
struct WebGLExtensionRow {
    const char* glName;
    const char* webglName;
    int id;
};

// In the order the supported list keeps.
constexpr std::array<WebGLExtensionRow, 4> kWebGLExtensionTable{{
    {"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc",
     WebGLExtensionRegistry::kCompressedTexturePVRTC},
    {"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1",
     WebGLExtensionRegistry::kCompressedTextureETC1},
    {"GL_OES_texture_float", "OES_texture_float", WebGLExtensionRegistry::kTextureFloat},
    {"GL_OES_standard_derivatives", "OES_standard_derivatives", WebGLExtensionRegistry::kStandardDerivatives},
}};

constexpr std::array<std::string_view, 3> kWebGLVendorPrefixes{"MOZ_", "OP_", "WEBKIT_"};

// COMPRESSED_RGB_ETC1_WEBGL; COMPRESSED_RGB_PVRTC_4BPPV1_IMG, _2BPPV1 and the two RGBA ones.
constexpr std::array<unsigned, 1> kETC1Formats{0x8D64};
constexpr std::array<unsigned, 4> kPVRTCFormats{0x8C00, 0x8C01, 0x8C02, 0x8C03};

}  // namespace

const ScriptTypeTag WebGLExtensionObject::kTypeTag{"WebGLExtension", &ScriptObject::kTypeTag};

// Gives null for an id with no row, kNotAvailable included.
const char* webglExtensionName(int id) {
    for (const WebGLExtensionRow& row : kWebGLExtensionTable)
        if (row.id == id) return row.webglName;
    return nullptr;
}

// The spans view constant arrays of static storage, so they stay valid for the whole run; other
// ids get an empty span.
std::span<const unsigned> webglCompressedTextureFormats(int id) {
    switch (id) {
        case WebGLExtensionRegistry::kCompressedTextureETC1: return kETC1Formats;
        case WebGLExtensionRegistry::kCompressedTexturePVRTC: return kPVRTCFormats;
        default: return {};
    }
}

void WebGLExtensionRegistry::build() {
    // glGetString gives null on failure, for instance without a current context; that counts as an
    // empty string, which leaves every extension unsupported.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    build(text ? std::string_view(text) : std::string_view());
}

void WebGLExtensionRegistry::build(std::string_view extensionString) {
    extensionString_.assign(extensionString);
    for (std::string& piece : splitString(extensionString_, ' ')) glExtensions_.insert(std::move(piece));
    // Walking the table instead of the driver's string gives supportedList_ its fixed order,
    // whatever order the driver reports.
    for (const WebGLExtensionRow& row : kWebGLExtensionTable) {
        if (!glExtensions_.contains(row.glName)) continue;
        if (supported_.insert(row.webglName).second) supportedList_.emplace_back(row.webglName);
    }
}

// For example, "webkit_oes_texture_float" loses its 7-character prefix, matches OES_texture_float
// and gives 12 if the driver reported GL_OES_texture_float, otherwise 29.
int WebGLExtensionRegistry::extensionId(std::string_view name) const {
    // Names are compared ignoring case, as a browser does.
    const auto sameName = [](std::string_view a, std::string_view b) {
        // Equal sizes are required first, since std::equal reads as many characters of b as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // The cast is needed because toupper is undefined for negative char values
                   // other than EOF.
                   return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
               });
    };
    for (std::string_view prefix : kWebGLVendorPrefixes) {
        if (name.size() >= prefix.size() && sameName(name.substr(0, prefix.size()), prefix)) {
            name.remove_prefix(prefix.size());
            // Stops after one prefix: "MOZ_WEBKIT_OES_texture_float" keeps its "WEBKIT_" and
            // matches no row.
            break;
        }
    }
    for (const WebGLExtensionRow& row : kWebGLExtensionTable)
        if (sameName(name, row.webglName) && supported_.contains(row.webglName)) return row.id;
    return kNotAvailable;
}

// Takes the GL name, matched exactly, case included. The set holds all the driver's names, so
// extensions outside the table can be asked for too, as validateDrawElements does with
// GL_OES_element_index_uint.
bool WebGLExtensionRegistry::hasGLExtension(std::string_view name) const {
    return glExtensions_.contains(std::string(name));
}

NativeRef<WebGLExtensionObject> WebGLExtensionObject::make(int id) {
    // A new table row also needs a case here and in webglExtensionClassName; without one here, its
    // id yields an empty reference though extensionId reports it.
    switch (id) {
        case WebGLExtensionRegistry::kStandardDerivatives:
            return NativeRef<WebGLExtensionObject>::adopt(new OES_standard_derivatives());
        case WebGLExtensionRegistry::kTextureFloat:
            return NativeRef<WebGLExtensionObject>::adopt(new OES_texture_float());
        case WebGLExtensionRegistry::kCompressedTextureETC1:
            return NativeRef<WebGLExtensionObject>::adopt(new WebGLCompressedTextureETC1());
        case WebGLExtensionRegistry::kCompressedTexturePVRTC:
            return NativeRef<WebGLExtensionObject>::adopt(new WebGLCompressedTexturePVRTC());
        default: return {};
    }
}

}  // namespace larch
