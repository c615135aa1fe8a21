// The WebGL extensions a context offers (each only when the GL driver reports its GL extension):
// the per-context registry built from the GL extension string, and the four extension objects.
#pragma once

#include "engine/core/script/script_object.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace larch {

class WebGLExtensionRegistry {
public:
    static constexpr int kStandardDerivatives = 10;
    static constexpr int kTextureFloat = 12;
    static constexpr int kCompressedTextureETC1 = 20;
    static constexpr int kCompressedTexturePVRTC = 21;
    static constexpr int kNotAvailable = 29;

    // Reads the extension string of the current GL context; called once.
    void build();
    // Builds from a given extension string (what build reads from GL).
    void build(std::string_view extensionString);

    // Ignores one leading "MOZ_", "OP_" or "WEBKIT_" and the case of letters; the id of a supported
    // WebGL extension, kNotAvailable otherwise.
    int extensionId(std::string_view name) const;
    bool hasGLExtension(std::string_view name) const;

    const std::string& extensionString() const { return extensionString_; }
    // Supported WebGL names in table order.
    const std::vector<std::string>& supportedList() const { return supportedList_; }

private:
    std::unordered_set<std::string> glExtensions_;
    std::string extensionString_;
    std::unordered_set<std::string> supported_;
    std::vector<std::string> supportedList_;
};

// What the four extension objects share: an id and the WebGL name. They carry no behaviour.
class WebGLExtensionObject : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    virtual int extensionId() const = 0;
    virtual const char* extensionName() const = 0;

    // A new object for ids 10, 12, 20 and 21; null for any other id.
    static NativeRef<WebGLExtensionObject> make(int id);

protected:
    explicit WebGLExtensionObject(const ScriptTypeTag& tag) : ScriptObject(tag) {}
};

// The extension's script class name and WebGL name; null for ids outside the table.
constexpr const char* webglExtensionClassName(int id) {
    switch (id) {
        case WebGLExtensionRegistry::kStandardDerivatives: return "OES_standard_derivatives";
        case WebGLExtensionRegistry::kTextureFloat: return "OES_texture_float";
        case WebGLExtensionRegistry::kCompressedTextureETC1: return "WebGLCompressedTextureETC1";
        case WebGLExtensionRegistry::kCompressedTexturePVRTC: return "WebGLCompressedTexturePVRTC";
        default: return nullptr;
    }
}
const char* webglExtensionName(int id);
// The compressed texture formats an enabled extension adds to COMPRESSED_TEXTURE_FORMATS; none for
// an extension of no compressed formats.
std::span<const unsigned> webglCompressedTextureFormats(int id);

// One type per extension, named like its script class below; the bindings set each script class.
template <int Id>
class WebGLExtensionOf final : public WebGLExtensionObject {
public:
    static inline const ScriptTypeTag kTypeTag{webglExtensionClassName(Id), &WebGLExtensionObject::kTypeTag};
    static inline JSClassRef scriptClass = nullptr;
    static constexpr int kId = Id;

    WebGLExtensionOf() : WebGLExtensionObject(kTypeTag) {}
    int extensionId() const override { return Id; }
    const char* extensionName() const override { return webglExtensionName(Id); }
    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass, this); }
};

using OES_standard_derivatives = WebGLExtensionOf<WebGLExtensionRegistry::kStandardDerivatives>;
using OES_texture_float = WebGLExtensionOf<WebGLExtensionRegistry::kTextureFloat>;
using WebGLCompressedTextureETC1 = WebGLExtensionOf<WebGLExtensionRegistry::kCompressedTextureETC1>;
using WebGLCompressedTexturePVRTC = WebGLExtensionOf<WebGLExtensionRegistry::kCompressedTexturePVRTC>;

}  // namespace larch
