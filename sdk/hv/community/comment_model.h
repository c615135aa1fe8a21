// HVPingModel: one comment (or reply) record. The comments list and the detail page share the
// same record object, so a like given in one shows in the other. Main thread only.
#pragma once

#include "sdk/hv/core/reply_values.h"

#include "platform/text/text.h"

#include <cstdint>
#include <string>

namespace hv {

struct HVPingModel {
    // Content past this many UTF-16 units is not measured for the header height.
    static constexpr size_t kMeasuredContentUnits = 2000;

    std::string full_name;
    std::string content;
    std::string createtime;
    std::string plpic;
    std::string avatar;
    std::int64_t number_reply = 0;
    std::int64_t good = 0;
    std::int64_t isgood = 0;
    std::int64_t level = 0;
    // Shown as it comes (a number or a text).
    std::string goldcoin;
    std::int64_t Id = 0;
    std::string vippic;
    // The payer badge: its "pic" holds the picture's address; empty hides the badge.
    nlohmann::json paypic = nlohmann::json::object();

    // One element of a reply's "lists"; "id" fills `Id`.
    static HVPingModel fromJson(const nlohmann::json& entry);

    // The record's height as the detail page's header: the content's height at the screen's width
    // less 32 in the 13-point system font, plus 147.5. Computed on first read and kept.
    double headH(platform::FontLibrary& fonts, double screenWidth);
    double cachedHeadH() const { return headH_; }

private:
    double headH_ = 0;
};

}  // namespace hv
