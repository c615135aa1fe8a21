// Readable log texts of dictionaries and arrays: texts in any script show as themselves, not as
// escapes, so the SDK's log lines of server replies stay readable.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace hv {

// An object is "{\n" + "\t<key> : <value>,\n" per member + "}", an array "[\n" + "\t<value>,\n"
// per element + "]", each with its last comma deleted; texts bare, null as "<null>", true and
// false as 1 and 0, nested containers in the same form.
std::string describeForLog(const nlohmann::json& value);

// A server reply as a log line shows it: its description with the values of secret members (a
// token, password or sign) masked; "(null)" for none.
std::string describeReplyForLog(const std::optional<nlohmann::json>& reply);

}  // namespace hv
