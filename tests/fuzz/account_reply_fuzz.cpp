// Fuzz target: an account-server reply body through the scrambler's decoder and the reply models.
#include "tests/fuzz/account_reply_models.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/gzip.h"
#include "sdk/hv/core/scrambler.h"

#include <vector>

namespace larch::fuzz {

bool fuzzAccountReply(const uint8_t* data, size_t size) {
    if (size == 0) return false;
    const hv::KeyTable keys = *hv::keyTableFrom(kFuzzAccountKeys);
    const std::span<const uint8_t> rest(data + 1, size - 1);
    std::vector<uint8_t> body(rest.begin(), rest.end());
    if (data[0] & 1) body = platform::gzipCompress(rest).bytes;
    const std::optional<nlohmann::json> reply = hv::decodeBody(body, keys);
    if (!reply) return false;
    readEveryAccountModel(*reply);
    // What decoded comes back the same when the server writes it again.
    const std::string text = hv::scrambleText(platform::base64Encode(reply->dump()), keys);
    const platform::GzipResult again =
        platform::gzipCompress(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    require(again.ok && hv::decodeBody(again.bytes, keys) == reply, "a decoded reply round-trips");
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzAccountReply)
