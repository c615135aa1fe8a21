// Requests of the props-mall windows.
#include "sdk/gx/core/props_gifts_view_model.h"

#include "sdk/gx/core/safe_access.h"

#include <utility>

namespace gx {
namespace {

// Builds the queries and forms of the mall windows, sends them through MallClient and turns
// accepted replies into records. This check on the reply's code comes first in every completion: a
// refusal never reaches the success callback, and the failure callback is not called for it
// either. Some requests show the server's message instead, others end silently. Menu models are
// kept in a table shared with the running completions, while the other requests hand their result
// straight to the caller.
bool isOk(const nlohmann::json& reply) { return MallClient::codeOf(reply) == "200"; }

// Returns the first match, or an empty text when the name is not among the parameters.
std::string valueOf(const NetworkManager::Params& params, std::string_view name) {
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return {};
}

// Leaves the key out when the value is absent. A value that is present but empty is still sent, as
// an empty field.
void addPresent(NetworkManager::Params& params, const char* name, const Text& value) {
    if (value) params.emplace_back(name, *value);
}

}  // namespace

// The table sits behind a shared pointer so that a completion can hold a weak one and find out
// whether the view model still exists.
GXJHPropsGiftsViewModel::GXJHPropsGiftsViewModel(const MallClient& client)
    : client_(client), menus_(std::make_shared<MenuTable>()) {}

// Stores a model without a request. Data that yields no model leaves any earlier entry for the
// menu untouched, and a new model replaces it.
void GXJHPropsGiftsViewModel::setEventDataModel(const std::string& menuId, const nlohmann::json& data) {
    if (auto model = makeMenuModel(menuId, data)) (*menus_)[menuId] = std::move(*model);
}

// The reply is filed under the menu_id taken from the query, so the caller must include that
// parameter; without it the id is empty.
void GXJHPropsGiftsViewModel::loadMenuData(const NetworkManager::Params& query, Menus success, Failure failure) {
    const std::string menuId = valueOf(query, "menu_id");
    // A weak pointer, so a slow reply neither keeps the table alive nor writes to one that is
    // gone.
    const std::weak_ptr<MenuTable> weakMenus = menus_;
    client_.get(
        client_.settings().gameBase + "/newmenu/index", query,
        [weakMenus, menuId, success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) return;
            const auto menus = weakMenus.lock();
            if (menus) {
                if (auto model = makeMenuModel(menuId, safeDictionaryForKeyPath(reply, "data")))
                    (*menus)[menuId] = std::move(*model);
            }
            // Runs even when no model could be built, in which case the table may still hold the
            // older one. The pointer is null once the view model is gone; otherwise it is
            // guaranteed only during this call, so the receiver should not keep it.
            if (success) success(menus.get());
        },
        std::move(failure));
}

void GXJHPropsGiftsViewModel::getBootRedlistStatus(const SuperRoleModel& role, Redlist success,
                                                   Failure failure) const {
    // The role's three ids go under different names: superrole_id is sent as role_id, service_id
    // as server_id, and role_id as player_id. Swapping them would still compile.
    NetworkManager::Params query{{"game_id", client_.settings().gameId}};
    addPresent(query, "role_id", role.superrole_id);
    addPresent(query, "server_id", role.service_id);
    addPresent(query, "player_id", role.role_id);
    client_.get(
        client_.settings().gameBase + "/boot/redlist", query,
        [success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) return;
            // Reads from the whole reply because GXRedlistData has the data member itself.
            const auto data = modelFrom<GXRedlistData>(reply);
            if (success) success(data.data ? data.data->list : std::vector<GXRedlistItem>{});
        },
        std::move(failure));
}

void GXJHPropsGiftsViewModel::dayGiftImageGet(const std::string& menuId, const SuperRoleModel& role,
                                              DayGift success, Failure failure) const {
    client_.signedClaim(
        "/getprop/daymenu", {menuId, "1", "1"}, role,
        [success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) return;
            const auto items = modelsFrom<Items>(safeArrayForKeyPath(reply, "data.list"), kMaxReplyItems);
            // An accepted reply without items calls neither callback, so a page must not wait for
            // one in order to leave a loading state.
            if (!items.empty() && success) success(items);
        },
        std::move(failure));
}

// The common path of the claims and orders below: they differ in the address, in the three claim
// values and in whether a refusal is shown. With showRefusal false the captured callable is empty,
// so the refusal ends without a message.
void GXJHPropsGiftsViewModel::claimData(const std::string& path, const ClaimValues& claim, const SuperRoleModel& role,
                                        bool showRefusal, Data success, Failure failure) const {
    client_.signedClaim(
        path, claim, role,
        [show = showRefusal ? client_.shower() : ShowError{}, success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) {
                if (show) show(MallClient::msgOf(reply));
                return;
            }
            if (success) success(safeDictionaryForKeyPath(reply, "data"));
        },
        std::move(failure));
}

void GXJHPropsGiftsViewModel::getprop(const std::string& menuId, const std::string& goodId, const std::string& remark,
                                      const SuperRoleModel& role, const std::string& url, Data success,
                                      Failure failure) const {
    claimData(url, {menuId, goodId, remark}, role, false, std::move(success), std::move(failure));
}

// Sends the entry's id twice, as the good and again where getprop sends its remark. For menu "7"
// and entry "12" the claim values are "7", "12", "12".
void GXJHPropsGiftsViewModel::getpropInfinite(const std::string& menuId, const SuperRoleModel& role,
                                              const std::string& entryId, const std::string& url, Data success,
                                              Failure failure) const {
    claimData(url, {menuId, entryId, entryId}, role, false, std::move(success), std::move(failure));
}

// The only one of the four claimData callers that shows the server's message when the order is
// refused.
void GXJHPropsGiftsViewModel::commonCharge(const std::string& menuId, const std::string& goodId,
                                           const std::string& remark, const SuperRoleModel& role, Data success,
                                           Failure failure) const {
    claimData("/neworder/index", {menuId, goodId, remark}, role, true, std::move(success), std::move(failure));
}

// Uses the same order address as commonCharge but repeats the entry id in place of the remark, and
// stays silent on refusal.
void GXJHPropsGiftsViewModel::postInfiniteOrder(const std::string& menuId, const std::string& entryId,
                                                const SuperRoleModel& role, Data success, Failure failure) const {
    claimData("/neworder/index", {menuId, entryId, entryId}, role, false, std::move(success), std::move(failure));
}

void GXJHPropsGiftsViewModel::getList(const std::string& gameName, const std::string& platformId, Vouchers success,
                                      Failure failure) const {
    NetworkManager::Params query{{"status", "1"}, {"isConvertVoucher", "1"}, {"isRecomVoucher", "1"},
                                 {"platformId", platformId}};
    // An empty name means no filter, so the key is left out.
    if (!gameName.empty()) query.emplace_back("gameName", gameName);
    client_.get(
        client_.settings().voucherBase + "/serv/game/getList", query,
        [success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) return;
            const auto games = modelsFrom<GXJHVoucherListModel>(safeArrayForKeyPath(reply, "data"), kMaxReplyItems);
            if (success) success(games);
        },
        std::move(failure));
}

void GXJHPropsGiftsViewModel::loadGameShiftVoucher(const std::string& gameId, const std::string& serviceId,
                                                   const std::string& roleId, Vouchers success,
                                                   Failure failure) const {
    // Asks for the first page of 30 entries and no further one, so a role with 45 vouchers gets at
    // most the first 30 if the server keeps to the size.
    const NetworkManager::Params query{{"current", "1"}, {"size", "30"}, {"gameId", gameId},
                                       {"serviceId", serviceId}, {"roleId", roleId}};
    client_.get(
        client_.settings().voucherBase + "/serv/gameShiftVoucher/getListBy", query,
        [success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) return;
            const auto games =
                modelsFrom<GXJHVoucherListModel>(safeArrayForKeyPath(reply, "data.records"), kMaxReplyItems);
            if (success) success(games);
        },
        std::move(failure));
}

void GXJHPropsGiftsViewModel::getVerifiCodeBase64(Data success, Failure failure) const {
    client_.get(
        client_.settings().voucherBase + "/serv/imgVerifyCode/getVerifiCodeBase64", std::nullopt,
        [success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) return;
            const std::string image = safeStringForKeyPath(reply, "data.imgBase64");
            const std::string uuid = safeStringForKeyPath(reply, "data.uuid");
            // An image text of 22 characters or fewer, or a missing uuid, ends the request without
            // either callback. A caller of success can therefore rely on both values being there.
            if (image.size() <= 22 || uuid.empty()) return;
            if (success) success({{"imgBase64", image}, {"uuid", uuid}});
        },
        std::move(failure));
}

// Searches for roles by name with the captcha's uuid and the code the user typed. roleName and
// verifyCode are always sent, even when empty, while the other three keys may be missing.
void GXJHPropsGiftsViewModel::getsuperRoleList(const std::string& code, const std::string& uuid, const Text& platformId,
                                               const Text& gameId, const std::string& roleName, Roles success,
                                               Failure failure) const {
    // No captcha received, no uuid: the key is left out rather than sent empty.
    NetworkManager::Params form;
    if (!uuid.empty()) form.emplace_back("uuid", uuid);
    addPresent(form, "platformId", platformId);
    addPresent(form, "gameId", gameId);
    form.insert(form.end(), {{"roleName", roleName}, {"verifyCode", code}});
    client_.post(
        client_.settings().voucherBase + "/serv/superRole/getList", form,
        [show = client_.shower(), success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) {
                if (show) show(MallClient::msgOf(reply));
                return;
            }
            const auto roles = modelsFrom<GXJHVoucherRoleModel>(safeArrayForKeyPath(reply, "data"), kMaxReplyItems);
            if (success) success(roles);
        },
        std::move(failure));
}

// Moves a voucher to another game or role. gameId comes from the client's settings, and the absent
// optional ids are left out of the form.
void GXJHPropsGiftsViewModel::gameShiftVoucherPush(const Text& targetGameId, const Text& targetRoleId,
                                                   const Text& platformId, const Text& roleIdPublish, Data success,
                                                   Failure failure) const {
    NetworkManager::Params form{{"gameId", client_.settings().gameId}};
    addPresent(form, "platformId", platformId);
    addPresent(form, "targetGameId", targetGameId);
    addPresent(form, "roleIdPublish", roleIdPublish);
    // The form key differs from the parameter's name: targetRoleId travels as targetRoleIdPublish,
    // next to roleIdPublish for the giving side.
    addPresent(form, "targetRoleIdPublish", targetRoleId);
    client_.post(
        client_.settings().voucherBase + "/serv/gameShiftVoucher/push", form,
        [show = client_.shower(), success = std::move(success)](const nlohmann::json& reply) {
            if (!isOk(reply)) {
                if (show) show(MallClient::msgOf(reply));
                return;
            }
            // Passes on the whole reply, unlike the claims, which pass only its data part, so the
            // receiver has to look one level deeper.
            if (success) success(reply);
        },
        std::move(failure));
}

}  // namespace gx
