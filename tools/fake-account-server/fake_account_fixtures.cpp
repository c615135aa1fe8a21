// The fake account server's fixture documents: accounts, notice, lists, replies and pages, with
// "$SELF" in any text naming the server.
#include "fake-account-server/fake_account_server.h"

#include "tools/fake-mall-server/fixture_file.h"

#include <cstdlib>

namespace hv::fake {
namespace {

using nlohmann::json;

// A member that is missing or is not a string gives the fallback, so the number 5 counts as
// absent. An object that is no JSON object has no members to find and also gives the fallback.
std::string text(const json& object, const char* name, const std::string& fallback = "") {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// An account's bills, each balance what its rows received less what they spent.
void applyLedger(FakeAccount& account, const json& ledger) {
    // The references bind to the account's own members, so what the loop assigns lands in the
    // account even though each Purse is const.
    struct Purse {
        const char* name;
        std::string& balance;
        FakeLedgerLog& log;
    };
    for (const Purse& purse : {Purse{"ptb", account.ptb, account.ptbLog}, Purse{"vouchers", account.vouchers, account.voucherLog},
                               Purse{"starCoins", account.starCoins, account.starCoinLog}}) {
        // A purse the ledger leaves out gets empty logs and the balance "0". Sides that are not an
        // object make the next value() call throw.
        const json sides = ledger.value(purse.name, json::object());
        purse.log.received = sides.value("received", json::array());
        purse.log.spent = sides.value("spent", json::array());
        // Money may be a number or a text; strtod reads a missing or unreadable text as 0.
        const auto amount = [](const json& row) {
            const json money = row.value("money", json());
            return money.is_number() ? money.get<double>() : std::strtod(text(row, "money").c_str(), nullptr);
        };
        double balance = 0;
        for (const json& row : purse.log.received) balance += amount(row);
        for (const json& row : purse.log.spent) balance -= amount(row);
        // Received 10 and "2.5" less 4 spent is 8.5, which moneyText rounds to cents and strips of
        // trailing zeros: "8.50" becomes "8.5".
        purse.balance = moneyText(balance);
    }
}

// Gives the server what the fixtures hold; the reason when they cannot be used. A member of the
// wrong kind throws.
std::optional<std::string> applyFixtures(FakeAccountServer& fake, const json& fixtures, const std::filesystem::path& file,
                                         const std::string& selfAddress) {
    for (const json& account : fixtures.value("accounts", json::array())) {
        const std::string user = text(account, "user");
        // Returning here ends the load, but the accounts applied before this one stay in the
        // server.
        if (user.empty()) return file.string() + ": an account without a \"user\"";
        fake.addAccount(user, text(account, "password"));
        for (const json& sub : account.value("subAccounts", json::array())) {
            // A bare name, or the name with the role played with it.
            const std::string name = sub.is_string() ? sub.get<std::string>() : text(sub, "name");
            // Unlike an account without a user, a nameless sub-account is passed over and the load
            // goes on.
            if (name.empty()) continue;
            fake.addSubAccount(user, name);
            if (sub.is_object())
                fake.updateAccount(user, [&](FakeAccount& a) {
                    a.subRoles[name] = {{"rolename", text(sub, "rolename")}, {"rolelevel", text(sub, "rolelevel")},
                                        {"zonename", text(sub, "zonename")}};
                });
        }
        const json balances = account.value("balances", json::object());
        // These balances must be texts: a bare number falls back to "0", although a ledger's money
        // may be either.
        fake.setBalances(user, text(balances, "ptb", "0"), text(balances, "vouchers", "0"), text(balances, "starCoins", "0"));
        // Runs after setBalances because applyLedger overwrites all three balances, so a ledger
        // wins over "balances".
        if (const auto ledger = account.find("ledger"); ledger != account.end() && ledger->is_object())
            fake.updateAccount(user, [&](FakeAccount& a) { applyLedger(a, *ledger); });
        fake.updateAccount(user, [&](FakeAccount& a) {
            if (const auto coupons = account.find("coupons"); coupons != account.end() && coupons->is_array())
                a.coupons = *coupons;
            // The current value is the fallback here and below, so a fixture changes just the
            // fields it names.
            a.mobile = text(account, "mobile", a.mobile);
            a.idCard = text(account, "idCard", a.idCard);
            a.unread = text(account, "unread", a.unread);
            a.nickname = text(account, "nickname", a.nickname);
            a.avatar = text(account, "avatar", a.avatar);
            a.vipPicture = text(account, "vippic", a.vipPicture);
            a.titlePicture = text(account, "paypic", a.titlePicture);
        });
    }
    // Reading a missing key through a const json is undefined, hence the contains() check first.
    if (fixtures.contains("notice")) fake.setNotice(fixtures["notice"]);
    if (fixtures.value("realNameAsked", false)) fake.setRealNameAsked(true);
    if (const auto ways = fixtures.find("payWays"); ways != fixtures.end() && ways->is_object())
        fake.setPayWays(ways->value("data", json::array()), ways->value("discount", json()));
    // Held in a variable because items() only refers to its json; a temporary could be gone before
    // the loop reads it. The same goes for pages and replies.
    const json lists = fixtures.value("lists", json::object());
    for (const auto& [path, rows] : lists.items())
        if (rows.is_array()) fake.setListRows(path, rows);
    const json pages = fixtures.value("pages", json::object());
    for (const auto& [path, html] : pages.items())
        if (html.is_string()) fake.setPage(path, html.get<std::string>());
    const json replies = fixtures.value("replies", json::object());
    // A reply may be of any JSON kind, while lists must be arrays and pages texts.
    for (const auto& [path, reply] : replies.items()) fake.setReply(path, reply);
    if (const auto payment = fixtures.find("paymentPages"); payment != fixtures.end() && payment->is_object())
        fake.setPaymentPages(selfAddress + "/", text(*payment, "scheme", "larchpay"), payment->value("redirect", false));
    // Only a JSON integer counts: 2 is applied, "2" and 2.0 are ignored.
    if (const auto polls = fixtures.find("pollsUntilPaid"); polls != fixtures.end() && polls->is_number_integer())
        fake.setPollsUntilPaid(polls->get<int>());
    return std::nullopt;
}

}  // namespace

// Returns nothing on success, otherwise the reason.
std::optional<std::string> loadFixtureFile(FakeAccountServer& fake, const std::filesystem::path& file,
                                           const std::string& selfAddress) {
    std::string problem;
    std::optional<json> read = fakeservers::readFixtureFile(file.string(), &problem);
    if (!read) return problem;
    // Checked here because value() in applyFixtures throws on anything but an object.
    if (!read->is_object()) return file.string() + " is not a JSON object";
    // Both replacements edit the parsed document in place, so they must come before applyFixtures
    // hands its values to the server.
    fakeservers::replaceSelf(*read, selfAddress);
    // Dates the fixtures give around the day the server runs.
    fakeservers::replaceDays(*read, fakeservers::today());
    // Turns a wrong-kind member's exception into a returned reason; whatever was applied before
    // the throw remains.
    try {
        return applyFixtures(fake, *read, file, selfAddress);
    } catch (const json::exception& error) {
        return file.string() + ": " + error.what();
    }
}

}  // namespace hv::fake
