// Fuzz target: an account-server form reply's text through the reply parser and the reply models.
#include "tests/fuzz/account_reply_models.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "sdk/hv/core/reply_json.h"

namespace larch::fuzz {

bool fuzzAccountFormReply(const uint8_t* data, size_t size) {
    const std::optional<nlohmann::json> reply = hv::parseReplyJson(asText(data, size));
    if (!reply) return false;
    readEveryAccountModel(*reply);
    require(hv::parseReplyJson(reply->dump()) == reply, "a parsed reply parses again from its text");
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzAccountFormReply)
