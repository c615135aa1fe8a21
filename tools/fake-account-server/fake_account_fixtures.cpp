// The fake account server's fixture documents: accounts, notice, lists, replies and pages, with
// "$SELF" in any text naming the server.
#include "fake-account-server/fake_account_server.h"

#include "sdk/hv/core/endpoints.h"

#include <fstream>
#include <iterator>

namespace hv::fake {
namespace {

using nlohmann::json;

std::string text(const json& object, const char* name, const std::string& fallback = "") {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Every text holding "$SELF" names `address` instead.
void replaceSelf(json& value, const std::string& address) {
    if (value.is_object() || value.is_array()) {
        for (auto& child : value) replaceSelf(child, address);
        return;
    }
    if (!value.is_string()) return;
    std::string text = value.get<std::string>();
    static constexpr std::string_view kSelf = "$SELF";
    for (size_t at = text.find(kSelf); at != std::string::npos; at = text.find(kSelf, at + address.size()))
        text.replace(at, kSelf.size(), address);
    value = std::move(text);
}

}  // namespace

std::optional<std::string> loadFixtureFile(FakeAccountServer& fake, const std::filesystem::path& file,
                                           const std::string& selfAddress) {
    std::ifstream in(file, std::ios::binary);
    json fixtures = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    if (!fixtures.is_object()) return file.string() + " is not a JSON object";
    replaceSelf(fixtures, selfAddress);
    for (const json& account : fixtures.value("accounts", json::array())) {
        const std::string user = text(account, "user");
        if (user.empty()) return file.string() + ": an account without a \"user\"";
        fake.addAccount(user, text(account, "password"));
        for (const json& name : account.value("subAccounts", json::array()))
            if (name.is_string()) fake.addSubAccount(user, name.get<std::string>());
        const json balances = account.value("balances", json::object());
        fake.setBalances(user, text(balances, "ptb", "0"), text(balances, "vouchers", "0"), text(balances, "starCoins", "0"));
        fake.updateAccount(user, [&](FakeAccount& a) {
            a.mobile = text(account, "mobile", a.mobile);
            a.idCard = text(account, "idCard", a.idCard);
            a.unread = text(account, "unread", a.unread);
            a.nickname = text(account, "nickname", a.nickname);
            a.avatar = text(account, "avatar", a.avatar);
            a.vipPicture = text(account, "vippic", a.vipPicture);
            a.titlePicture = text(account, "paypic", a.titlePicture);
        });
    }
    if (fixtures.contains("notice")) fake.setNotice(fixtures["notice"]);
    if (fixtures.value("realNameAsked", false)) fake.setRealNameAsked(true);
    if (const auto ways = fixtures.find("payWays"); ways != fixtures.end() && ways->is_object())
        fake.setReply(std::string(path::kPayWays), *ways);
    const json lists = fixtures.value("lists", json::object());
    for (const auto& [path, rows] : lists.items())
        if (rows.is_array()) fake.setListRows(path, rows);
    const json pages = fixtures.value("pages", json::object());
    for (const auto& [path, html] : pages.items())
        if (html.is_string()) fake.setPage(path, html.get<std::string>());
    const json replies = fixtures.value("replies", json::object());
    for (const auto& [path, reply] : replies.items()) fake.setReply(path, reply);
    if (const auto payment = fixtures.find("paymentPages"); payment != fixtures.end() && payment->is_object())
        fake.setPaymentPages(selfAddress + "/", text(*payment, "scheme", "larchpay"), payment->value("redirect", false));
    if (const auto polls = fixtures.find("pollsUntilPaid"); polls != fixtures.end() && polls->is_number_integer())
        fake.setPollsUntilPaid(polls->get<int>());
    return std::nullopt;
}

}  // namespace hv::fake
