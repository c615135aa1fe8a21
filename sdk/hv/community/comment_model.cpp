// The comment record and its cached header height.
#include "sdk/hv/community/comment_model.h"

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/core/page_text.h"

#include "platform/ui/attributed_text.h"

namespace hv {

// Copies one JSON comment into a record and measures its detail header on demand. headH reads the
// content that fromJson filled in, so the content has to be in place before the first measurement.
HVPingModel HVPingModel::fromJson(const nlohmann::json& entry) {
    HVPingModel model;
    model.full_name = shownText(member(entry, "full_name"));
    model.content = shownText(member(entry, "content"));
    model.createtime = shownText(member(entry, "createtime"));
    model.plpic = shownText(member(entry, "plpic"));
    model.avatar = shownText(member(entry, "avatar"));
    model.number_reply = integerOf(member(entry, "number_reply"));
    model.good = integerOf(member(entry, "good"));
    model.isgood = integerOf(member(entry, "isgood"));
    model.level = integerOf(member(entry, "level"));
    model.goldcoin = shownText(member(entry, "goldcoin"));
    model.Id = integerOf(member(entry, "id"));
    model.vippic = shownText(member(entry, "vippic"));
    if (const Field pay = member(entry, "paypic"); pay && pay->is_object()) model.paypic = *pay;
    return model;
}

double HVPingModel::headH(platform::FontLibrary& fonts, double screenWidth) {
    // Zero stands for "not measured yet". After the first call neither another screenWidth nor a
    // changed content alters the answer.
    if (headH_ != 0) return headH_;
    std::u16string units = platform::ui::toUtf16(content);
    // Works on a converted copy, so 2500 units are measured as 2000 while the record keeps its
    // whole text.
    if (units.size() > kMeasuredContentUnits) units.resize(kMeasuredContentUnits);
    headH_ = getHeightWithText(fonts, platform::ui::toUtf8(units), screenWidth - 32, 13) + 147.5;
    return headH_;
}

}  // namespace hv
