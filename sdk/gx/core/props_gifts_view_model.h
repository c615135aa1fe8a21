// The request object behind every props-mall window: menu pages (built into menu models and kept by
// menu id), red dots, the daily free gift, prop claims, the two kinds of purchase order, and the
// voucher pages' requests.
#pragma once

#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/menu_factory.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

using MenuTable = std::map<std::string, AnyMenuModel>;

class GXJHPropsGiftsViewModel {
public:
    // The cache after a load; null when the view model went before the reply came.
    using Menus = std::function<void(const MenuTable* table)>;
    using Redlist = std::function<void(const std::vector<GXRedlistItem>& list)>;
    using DayGift = std::function<void(const std::vector<Items>& items)>;
    using Data = std::function<void(const nlohmann::json& data)>;
    using Vouchers = std::function<void(const std::vector<GXJHVoucherListModel>& games)>;
    using Roles = std::function<void(const std::vector<GXJHVoucherRoleModel>& roles)>;
    using Failure = std::function<void(const std::string& message)>;

    // `client` outlives the view model; replies that come after it are dropped.
    explicit GXJHPropsGiftsViewModel(const MallClient& client);

    // The menu id's page from "/newmenu/index" with the dictionary as query; "200" stores the model
    // and hands over the cache.
    void loadMenuData(const NetworkManager::Params& query, Menus success, Failure failure);
    // The model factory: stores the model of the id's class; other ids store nothing.
    void setEventDataModel(const std::string& menuId, const nlohmann::json& data);
    const MenuTable& mDict() const { return *menus_; }

    void getBootRedlistStatus(const SuperRoleModel& role, Redlist success, Failure failure) const;
    // Only a list of at least one item reaches the handler.
    void dayGiftImageGet(const std::string& menuId, const SuperRoleModel& role, DayGift success,
                         Failure failure) const;
    void getprop(const std::string& menuId, const std::string& goodId, const std::string& remark,
                 const SuperRoleModel& role, const std::string& url, Data success, Failure failure) const;
    // The entry's ID is both good id and remarks.
    void getpropInfinite(const std::string& menuId, const SuperRoleModel& role, const std::string& entryId,
                         const std::string& url, Data success, Failure failure) const;
    // A refused order shows its msg.
    void commonCharge(const std::string& menuId, const std::string& goodId, const std::string& remark,
                      const SuperRoleModel& role, Data success, Failure failure) const;
    void postInfiniteOrder(const std::string& menuId, const std::string& entryId, const SuperRoleModel& role,
                           Data success, Failure failure) const;

    // Voucher server, unsigned.
    void getList(const std::string& gameName, const std::string& platformId, Vouchers success, Failure failure) const;
    void loadGameShiftVoucher(const std::string& gameId, const std::string& serviceId, const std::string& roleId,
                              Vouchers success, Failure failure) const;
    // {imgBase64, uuid}, only for a picture longer than 22 characters and a uuid.
    void getVerifiCodeBase64(Data success, Failure failure) const;
    // An absent value (or an empty uuid: no captcha yet) leaves its key out of the form.
    void getsuperRoleList(const std::string& code, const std::string& uuid, const Text& platformId, const Text& gameId,
                          const std::string& roleName, Roles success, Failure failure) const;
    // An absent value leaves its key out: no picked role, no "roleIdPublish".
    void gameShiftVoucherPush(const Text& targetGameId, const Text& targetRoleId, const Text& platformId,
                              const Text& roleIdPublish, Data success, Failure failure) const;

private:
    // Signed claim whose "200" hands the data dictionary over; `showRefusal` shows another code's msg.
    void claimData(const std::string& path, const ClaimValues& claim, const SuperRoleModel& role, bool showRefusal,
                   Data success, Failure failure) const;

    const MallClient& client_;
    std::shared_ptr<MenuTable> menus_;
};

}  // namespace gx
