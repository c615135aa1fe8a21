// Whole-body requests over a URL session: the body is collected under a cap and the result is
// handed to a completion on the main run loop, or on a background serial queue of the fetcher.
#pragma once

#include "platform/foundation/url_session.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class RunLoop;

struct UrlFetchResult {
    UrlTaskError error = UrlTaskError::None;
    // Why the transfer failed; empty on success.
    std::string message;
    // The body passed the cap and was cut; error is then Failed.
    bool tooLarge = false;
    // libcurl's result code (CURLcode); 0 also when the task ended outside libcurl (a stall).
    int curlCode = 0;
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;

    // The first header of the name (compared without case), or null.
    const std::string* header(std::string_view name) const;
};

class UrlFetcher {
public:
    // Where completions run. Background completions run one at a time, in completion order, on a
    // thread of the fetcher's own; they may post to the main run loop themselves.
    enum class Queue { Main, Background };

    struct Options {
        size_t maxBodyBytes = 16 * 1024 * 1024;
        Queue queue = Queue::Main;
    };

    using Completion = std::function<void(UrlFetchResult)>;

    // Both outlive the fetcher.
    UrlFetcher(UrlSession& session, RunLoop& mainLoop);
    // The session it loads through (its cache is set there).
    UrlSession& session() { return session_; }
    // Cancels what is running; completions not yet run are dropped. Waits for a background
    // completion that is running.
    ~UrlFetcher();
    UrlFetcher(const UrlFetcher&) = delete;
    UrlFetcher& operator=(const UrlFetcher&) = delete;

    // Any thread. The completion runs once, on the chosen queue, unless the task is cancelled or
    // the fetcher goes first. Answers 0 (and never completes) when the session cannot start it.
    UrlSession::TaskId fetch(UrlRequest request, Options options, Completion completion);
    // Any thread. The completion of the task will not run.
    void cancel(UrlSession::TaskId id);
    // Expires when the fetcher goes, for holders (views) that may outlive it: a fetcher that went
    // has cancelled their tasks already.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    struct Shared;
    class Delegate;
    UrlSession& session_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace platform
