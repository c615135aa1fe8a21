// What the account and payment requests share: the state, the transport and the device id they
// read, and the conversion of reply values into texts for the shared state.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"

#include "platform/foundation/device_identifier.h"

namespace hv {

// All outlive the requests made with them; main thread.
struct RequestContext {
    ShareVale& vale;
    Transport& transport;
    // The device id every request sends, shared with the props-mall core.
    platform::DeviceIdentifier& device;
    LogHook log;
};

// A reply value as the text the shared state keeps: none for missing or null, a text as it is,
// anything else as its "%@" text.
OptionalText textForState(const Field& value);

// The decoded reply's member; none when there was no reply.
inline Field replyMember(const std::optional<nlohmann::json>& reply, std::string_view key) {
    return reply ? member(*reply, key) : std::nullopt;
}

}  // namespace hv
