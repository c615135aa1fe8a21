// The bridge's app-configuration request and its alerts.
#include "app/platform_bridge.h"

#include "app/json.h"
#include "engine/core/logger.h"
#include "platform/foundation/secret_masking.h"
#include "platform/foundation/url_fetcher.h"

namespace app {

namespace {

// Fetches the app configuration, takes the game's start address from the JSON reply and hands it
// to the caller's callback. requestBaseGameInfo starts the fetch, and onConfigReply judges every
// outcome, a fetch that never started included. Transport and parse failures raise an alert whose
// answer sends the request again, while JSON that lacks a needed member only records a start
// failure. Listed alerts keep their callback in alertArrayDict_ until a button press or hideAlert
// takes the entry out.
constexpr double kConfigTimeoutSeconds = 60;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Only addresses the game host knows how to start.
bool isGameAddress(std::string_view address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://") ||
           startsWithNoCase(address, "file://");
}

}  // namespace

std::string DIVarazaro::GetGameMainUrl() const { return services_.settings.configServer + kConfigPath; }

std::string DIVarazaro::GetGameId() const { return services_.settings.appId; }

// The address from the last good reply wins. Before there is one, the settings' text is decoded
// past its fixed-length prefix, and text that does not decode gives an empty string.
std::string DIVarazaro::getGameRunnerUrl() const {
    if (gameRunnerUrl_) return *gameRunnerUrl_;
    const std::string& encoded = services_.settings.encodedGameAddress;
    // substr throws when its start lies past the end, so shorter text must leave here.
    if (encoded.size() < kEncodedAddressPrefixLength) return {};
    return Utils::decodeBase64(std::string_view(encoded).substr(kEncodedAddressPrefixLength)).value_or(std::string());
}

void DIVarazaro::requestBaseGameInfo(EventCallback callback) {
    std::string address = GetGameMainUrl();
    // Only the first "%@" is filled in, and an address without one is used as it stands:
    // "cfg?id=%@" with the id "42" becomes "cfg?id=42".
    if (const size_t slot = address.find("%@"); slot != std::string::npos) address.replace(slot, 2, GetGameId());
    LARCH_LOGI("requestBaseGameInfo :%s,%s", __func__, address.c_str());
    platform::UrlRequest request;
    request.url = address;
    request.timeoutSeconds = kConfigTimeoutSeconds;
    // A pending fetch must not keep the bridge alive. A reply that comes after the bridge is gone
    // is dropped, and the callback does not run.
    std::weak_ptr<DIVarazaro> weak = weak_from_this();
    const auto id = services_.fetcher.fetch(std::move(request), {}, [weak, callback, address](platform::UrlFetchResult result) {
        if (auto self = weak.lock()) self->onConfigReply(address, result, callback);
    });
    // An id of 0 means the fetch did not start. A made-up result sends this case down the same
    // path as a network error, so the alert with its retry is raised before this method returns.
    if (id == 0) {
        platform::UrlFetchResult refused;
        refused.error = platform::UrlTaskError::UnsupportedUrl;
        refused.message = "the request could not start: " + address;
        onConfigReply(address, refused, callback);
    }
}

// The checks go from the outside in, and each failure returns before any address is stored, so an
// earlier gameRunnerUrl_ survives a bad reply. The callback runs on success only.
void DIVarazaro::onConfigReply(const std::string& address, const platform::UrlFetchResult& result,
                               const EventCallback& callback) {
    std::weak_ptr<DIVarazaro> weak = weak_from_this();
    // The button index is ignored: any answer to the alert sends the request again. The callback
    // is captured by value because the alert outlives this call.
    const auto retry = [weak, callback](std::size_t) {
        if (auto self = weak.lock()) self->requestBaseGameInfo(callback);
    };
    // What the run reports when the game never starts: the reply that kept it from starting.
    const auto failed = [this, &address](const std::string& why) {
        // This lambda holds the address by reference, so unlike retry it must not be kept beyond
        // this call.
        noteStartFailure("the configuration request " + address + " " + why);
    };
    if (result.error != platform::UrlTaskError::None) {
        const std::string description = result.message.empty() ? "the request failed" : result.message;
        LARCH_LOGE("GetGameMainUrl Error:%d,%s", static_cast<int>(result.error), description.c_str());
        failed("failed: " + description);
        showAlert("网络错误", description, retry);
        return;
    }
    // The body decides what happens next; the HTTP status only enters the failure text.
    const std::string body(result.body.begin(), result.body.end());
    std::string error;
    const auto reply = JSON::parse(body, &error);
    if (!reply) {
        LARCH_LOGE("GetGameMainUrl dict error:%s", error.c_str());
        failed("was answered with no JSON (HTTP status " + std::to_string(result.status) + ")");
        showAlert("数据错误", "点击重试", retry);
        return;
    }
    LARCH_LOGI("GetGameMainUrl respone:%s", platform::maskSecrets(body).c_str());
    // Only the presence of "code" is tested, not its value. From here on a failure is noted
    // without an alert, so no retry is offered.
    if (!reply->is_object() || !reply->contains("code")) {
        LARCH_LOGE("GetGameMainUrl dict code error");
        failed("was answered without \"code\"");
        return;
    }
    const auto data = reply->find("data");
    if (data == reply->end() || !data->is_object()) {
        LARCH_LOGE("GetGameMainUrl data error");
        failed("was answered without \"data\"");
        return;
    }
    const auto gameUrl = data->find("game_url");
    // The order matters: get_ref throws on a value that is not a string, so is_string has to come
    // first.
    if (gameUrl == data->end() || !gameUrl->is_string() || !isGameAddress(gameUrl->get_ref<const std::string&>())) {
        LARCH_LOGE("GetGameMainUrl game_url error");
        failed("was answered without a game address (data.game_url)");
        return;
    }
    // Both members are set before the callback runs, so code it calls finds no old failure and
    // gets the new address from getGameRunnerUrl.
    startFailure_.reset();
    gameRunnerUrl_ = gameUrl->get<std::string>();
    LARCH_LOGI("gameRunnerUrl:%s", platform::maskSecrets(*gameRunnerUrl_).c_str());
    if (callback) callback(0, *gameRunnerUrl_);
}

platform::AlertPresenter::AlertId DIVarazaro::present(const std::string& title, const std::string& content,
                                                      std::vector<std::string> titles, bool listed,
                                                      AlertCallback callback) {
    platform::Alert alert;
    alert.title = title;
    alert.message = content;
    // The first title becomes the Cancel button and the others Default ones.
    for (size_t i = 0; i < titles.size(); ++i) {
        alert.buttons.push_back({std::move(titles[i]), i == 0 ? platform::AlertButtonStyle::Cancel
                                                              : platform::AlertButtonStyle::Default, {}});
    }
    // The presenter gives the id only once the alert exists; the button handler reads it then.
    auto id = std::make_shared<platform::AlertPresenter::AlertId>(0);
    // An unlisted alert gets neither a handler nor an entry, so hideAlert cannot reach it.
    if (listed) {
        std::weak_ptr<DIVarazaro> weak = weak_from_this();
        alert.onButton = [weak, id](const platform::AlertAnswer& answer) {
            if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(*id, answer.buttonIndex);
        };
    }
    *id = services_.alerts.present(std::move(alert));
    // The id is the entry's key, so the entry can only be added once present has returned. The
    // list, not the alert, owns the callback.
    if (listed) alertArrayDict_.push_back({*id, std::move(callback)});
    return *id;
}

platform::AlertPresenter::AlertId DIVarazaro::showAlert(const std::string& title, const std::string& content,
                                                        AlertCallback callback, const std::string& cancelButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles) {
    // The cancel title goes first because present styles buttons by position.
    std::vector<std::string> titles{cancelButtonTitle};
    titles.insert(titles.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    return present(title, content, std::move(titles), true, std::move(callback));
}

platform::AlertPresenter::AlertId DIVarazaro::showAlert(const std::string& title, const std::string& content,
                                                        AlertCallback callback) {
    return showAlert(title, content, std::move(callback), localized("confirm"));
}

void DIVarazaro::alertViewClickedButtonAtIndex(platform::AlertPresenter::AlertId alert, std::size_t index) {
    for (auto entry = alertArrayDict_.begin(); entry != alertArrayDict_.end(); ++entry) {
        if (entry->alert != alert) continue;
        // The callback is moved out and the entry erased before the call, because the callback may
        // show another alert. A retry whose fetch cannot start does so at once, and its push_back
        // could invalidate this iterator.
        AlertCallback callback = std::move(entry->callback);
        alertArrayDict_.erase(entry);
        if (callback) callback(index);
        return;
    }
}

// Without an id every listed alert is closed. The callbacks are dropped without being run, and an
// id that is not listed does nothing.
void DIVarazaro::hideAlert(std::optional<platform::AlertPresenter::AlertId> alert) {
    if (!alert) {
        for (const AlertEntry& entry : alertArrayDict_) services_.alerts.dismissWithoutAction(entry.alert);
        alertArrayDict_.clear();
        return;
    }
    for (auto entry = alertArrayDict_.begin(); entry != alertArrayDict_.end(); ++entry) {
        if (entry->alert != *alert) continue;
        services_.alerts.dismissWithoutAction(entry->alert);
        alertArrayDict_.erase(entry);
        return;
    }
}

void DIVarazaro::showError(const std::string& title, const std::string& content) {
    present(title, content, {localized("confirm")}, false, {});
}

}  // namespace app
