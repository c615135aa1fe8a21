// Fuzz target: an Image source text as a script gives it: the data-URL payload, its base64 and
// the picture header, the steps of a base64 image load.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/base64.h"
#include "engine/core/data_buffer.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"

namespace larch::fuzz {

bool fuzzDataUrl(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    const std::string_view text = asText(data, size);
    const std::string_view payload = ImageCodec::extractDataUrlPayload(text);
    if (payload.empty()) return false;
    require(payload.data() >= text.data() && payload.data() + payload.size() <= text.data() + text.size(),
            "the payload lies inside the text");
    const std::string decoded = Base64::decode(payload);
    if (declaresHugePicture({reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size()})) return false;
    DataBuffer bytes;
    if (!decoded.empty()) bytes.assign(decoded.data(), decoded.size());
    return Image::readHeader(std::move(bytes)).ok;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzDataUrl)
