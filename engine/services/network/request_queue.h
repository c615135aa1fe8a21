// The running transfers of one network: one URL session (its network thread delivers every
// transfer's callbacks), the active tasks and the paused ones.
#pragma once

#include "engine/services/network/transfer_deadlines.h"

#include "platform/foundation/url_session.h"

#include <memory>
#include <set>

namespace larch {

class HttpTask;

class RequestQueue {
public:
    explicit RequestQueue(platform::UrlSession::Options options);
    ~RequestQueue();

    // Creates the session, whose lasting cookies live in `cookieFile` (none: only for this run);
    // requests are started from now on.
    void start(std::string cookieFile = {});
    bool running() const { return running_; }
    // Prepares the task and starts its transfer, which ends as timed out at the task's deadline;
    // false while stopped.
    bool add(HttpTask& task);
    // Forgets a finished task; its owner deletes it.
    void remove(HttpTask& task);
    void pauseAll();
    void resumeAll();
    // Stops the queue and detaches every transfer: no callback reaches a task afterwards.
    void cancelAll();
    size_t activeCount() const { return active_.size(); }

private:
    platform::UrlSession::Options options_;
    bool running_ = false;
    std::unique_ptr<platform::UrlSession> session_;
    // After the session: its thread is joined before the session goes.
    TransferDeadlines deadlines_;
    std::set<HttpTask*> active_;
    std::set<HttpTask*> paused_;
};

}  // namespace larch
