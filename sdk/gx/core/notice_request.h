// The game's notice: "/init" to the aggregation server at launch, and the reply read into the four
// texts the notice panel shows.
#pragma once

#include "sdk/gx/core/mall_client.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gx {

struct NoticeData {
    std::string notice_title;
    std::string notice_type;
    std::string notice_content;
    std::string notice_url;
};

// The notice of a reply with code "200" and a title that is neither empty nor "(null)"; each value
// in its text form ("(null)" when missing).
std::optional<NoticeData> noticeFromReply(const nlohmann::json& reply);

// The text with tabs and line breaks removed, parsed as a JSON object; none (with a line to `log`)
// when it does not parse, and none for another kind of value.
std::optional<nlohmann::json> dictionaryWithJsonString(std::string_view text,
                                                        const std::function<void(std::string_view)>& log = {});

// POSTs "/init" for the platform; a notice in the reply reaches `show`. A failed transfer shows
// only the network manager's message.
void gxSetNoticeView(const MallClient& client, const std::string& platformId, std::function<void(NoticeData)> show);

}  // namespace gx
