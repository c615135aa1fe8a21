// The notice request and its reply.
#include "sdk/gx/core/notice_request.h"

#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/safe_access.h"

#include "platform/foundation/value_text.h"

namespace gx {

// Asks the aggregation server for the notice and passes it on only when it is complete enough to
// show. gxSetNoticeView posts the form, and its completion runs the reply through noticeFromReply;
// a rejected reply simply ends there without calling show. dictionaryWithJsonString is a separate
// helper for JSON that arrives as text.
std::optional<NoticeData> noticeFromReply(const nlohmann::json& reply) {
    const nlohmann::json* notice = valueForKeyPath(reply, "data.notice_data");
    if (!notice || !notice->is_object() || notice->empty()) return std::nullopt;
    const auto text = [notice](const char* key) {
        const auto found = notice->find(key);
        return platform::textOfValue(found == notice->end() ? nullptr : &*found);
    };
    NoticeData data{text("notice_title"), text("notice_type"), text("notice_content"), text("notice_url")};
    // A missing title has already become the text "(null)", so testing for emptiness alone would
    // let it through.
    if (MallClient::codeOf(reply) != "200" || data.notice_title.empty() || data.notice_title == "(null)")
        return std::nullopt;
    return data;
}

std::optional<nlohmann::json> dictionaryWithJsonString(std::string_view text,
                                                        const std::function<void(std::string_view)>& log) {
    std::string cleaned;
    cleaned.reserve(text.size());
    // JSON forbids raw tabs and line breaks inside strings; removing them lets such text parse, at
    // the cost of losing them from the values.
    for (const char c : text)
        if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
    std::optional<nlohmann::json> value = jsonWithString(cleaned);
    if (!value) {
        if (log) log("json解析失败：the text is not JSON");
        return std::nullopt;
    }
    // Valid JSON of another kind, such as a list, gives none without a log line.
    if (!value->is_object()) return std::nullopt;
    return value;
}

void gxSetNoticeView(const MallClient& client, const std::string& platformId, std::function<void(NoticeData)> show) {
    const NetworkManager::Params form{{"platform_id", platformId}, {"game_id", client.settings().gameId}, {"os_type", "2"}};
    client.post(
        client.settings().aggregationBase + "/init", form,
        [show = std::move(show)](const nlohmann::json& reply) {
            if (auto notice = noticeFromReply(reply); notice && show) show(std::move(*notice));
        },
        [](const std::string&) {});
}

}  // namespace gx
