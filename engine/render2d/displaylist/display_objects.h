// The native objects that nodes draw with and scripts name by id: bitmap data (a counted handle
// over a record whose content can be destroyed early), filters with their uniform data, and the
// owner link back to the script side.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace larch {

// Whatever the renderer keeps for an object (a texture, a render target); the model only holds it.
class RendererResource {
public:
    virtual ~RendererResource() = default;
};

// The script object behind a native object. Told once when the native object goes, so that it
// drops its pointer.
class DisplayObjectOwner {
public:
    virtual ~DisplayObjectOwner() = default;
    virtual void nativeObjectReleased() = 0;
};

struct BitmapDataHandle;

enum class BitmapSourceKind : int32_t { kImage = 0, kRenderBuffer = 1, kCustomImage = 2, kNone = 3 };

struct BitmapDataRecord {
    // The record's own reference to its handle; dropped when the content is destroyed.
    std::shared_ptr<BitmapDataHandle> handle;
    int32_t sourceKind = static_cast<int32_t>(BitmapSourceKind::kNone);
    int32_t sourceId = -1;
    std::shared_ptr<RendererResource> texture;
    DisplayObjectOwner* owner = nullptr;
    int32_t id = 0;
};

// Nodes, the script object and pending releases hold it counted; record is null once the
// content was destroyed, and every holder then sees an empty handle.
struct BitmapDataHandle {
    std::unique_ptr<BitmapDataRecord> record;
};
using BitmapDataRef = std::shared_ptr<BitmapDataHandle>;

enum class FilterKind : int32_t { kNone = 0, kColorTransform = 1, kBlur = 2, kGlow = 3, kCustom = 4 };

struct UniformSlot {
    int32_t offset = 0;
    int32_t length = 0;
};

class FilterRecord {
public:
    int32_t id = 0;
    DisplayObjectOwner* owner = nullptr;
    float paddingTop = 0;
    float paddingBottom = 0;
    float paddingLeft = 0;
    float paddingRight = 0;
    bool hasPadding = false;
    int32_t kind = 0;
    std::string vertexSource;
    std::string fragmentSource;

    void setPadding(float top, float bottom, float left, float right);
    // Stores both sources, then takes the uniform names from the space-separated list.
    void setShaders(std::string_view vertex, std::string_view fragment, std::string_view names);
    // An empty text changes nothing; otherwise every piece followed by a space becomes a uniform.
    void parseUniformNames(std::string_view names);
    // [count0, values0..., count1, ...]. The first call fixes the length; a later call of another
    // length logs and changes nothing. Each slot is clamped to the data: a slot past it or with a
    // count that is no whole number in range gets length 0.
    void setUniformData(std::span<const float> floats);
    // One uniform in place (update command 173): only when the slot exists and has that length.
    void setUniform(int32_t slot, std::span<const float> values);

    std::span<const float> uniformData() const { return uniformData_; }
    bool hasUniformData() const { return uniformAllocated_; }
    const std::vector<UniformSlot>& uniformSlots() const { return uniformSlots_; }
    // The slot index of a uniform name, or −1.
    int32_t uniformIndex(std::string_view name) const;

private:
    void fillSlots();

    std::vector<float> uniformData_;
    bool uniformAllocated_ = false;
    std::vector<UniformSlot> uniformSlots_;
    std::unordered_map<std::string, int32_t> uniformNames_;
};

}  // namespace larch
