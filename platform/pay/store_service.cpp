// The store stand-in: a catalogue, a refusal switch and a queue of transactions whose reports are
// posted to the run loop, so an observer never hears of a change inside the call that made it.
#include "platform/pay/store_service.h"

#include <algorithm>
#include <map>

namespace platform::pay {

// Everything the service knows, held by one shared_ptr in the service. Posted tasks keep only weak
// pointers to it, so those still waiting when the service goes away do nothing. The loop is held
// by reference and must outlive this. Observers sit in a map keyed by rising tokens, which makes
// map order the order of adding.
struct StoreService::State {
    explicit State(RunLoop& l) : loop(l) {}
    RunLoop& loop;
    bool canPay = true;
    std::vector<StoreProduct> catalogue;
    std::optional<std::string> requestFailure;
    std::map<ObserverToken, Observer> observers;
    ObserverToken nextToken = 1;
    std::vector<StoreTransaction> queue;
    std::uint64_t nextTransaction = 1;

    // Null when the id is not queued. The pointer goes into the vector, so it holds only until the
    // queue next grows or shrinks.
    StoreTransaction* find(std::string_view id) {
        auto it = std::find_if(queue.begin(), queue.end(), [&](const auto& t) { return t.identifier == id; });
        return it == queue.end() ? nullptr : &*it;
    }
};

// Reports a change to the observers present when it is delivered.
void StoreService::report(const std::shared_ptr<State>& state, std::vector<StoreTransaction> changed,
                          std::optional<ObserverToken> only) {
    std::weak_ptr<State> weak = state;
    // The task carries its own copy of the transactions, so it reports them as they were at the
    // change. Two changes within one turn arrive as two reports, each with its own state.
    state->loop.post([weak, changed = std::move(changed), only] {
        // The lock holds the state until the delivery ends, even if an observer destroys the
        // service.
        auto s = weak.lock();
        if (!s) return;
        // Copied: an observer may add or remove observers while it runs.
        auto observers = s->observers;
        for (auto& [token, observer] : observers) {
            if (only && token != *only) continue;
            // Looked up in the live map, so an observer removed by an earlier one in this same
            // delivery is not called.
            if (s->observers.count(token)) observer(changed);
        }
    });
}

ProductsRequest::~ProductsRequest() = default;

// Emptying the callbacks also releases whatever they captured, without waiting for the posted
// task.
void ProductsRequest::cancel() {
    cancelled_ = true;
    done_ = {};
    failed_ = {};
}

StoreService::StoreService(RunLoop& loop) : state_(std::make_shared<State>(loop)) {}
StoreService::~StoreService() = default;

bool StoreService::canMakePayments() const { return state_->canPay; }
void StoreService::setCanMakePayments(bool allowed) { state_->canPay = allowed; }

// Identifiers stay unique in the catalogue: a known one is replaced in place, a new one goes to
// the end.
void StoreService::addProduct(StoreProduct product) {
    auto& catalogue = state_->catalogue;
    auto it = std::find_if(catalogue.begin(), catalogue.end(),
                           [&](const auto& p) { return p.identifier == product.identifier; });
    if (it != catalogue.end()) *it = std::move(product);
    else catalogue.push_back(std::move(product));
}

void StoreService::setRequestFailure(std::optional<std::string> error) { state_->requestFailure = std::move(error); }

// The posted task holds the request weakly, so the caller has to keep the returned pointer until
// the answer comes; dropping it cancels the request.
std::shared_ptr<ProductsRequest> StoreService::requestProducts(std::vector<std::string> identifiers,
                                                               ProductsRequest::Done done,
                                                               ProductsRequest::Failed failed) {
    if (identifiers.empty() || identifiers.size() > kMaxIdentifiersPerRequest) return nullptr;
    // Plain new, because the constructor is private and make_shared could not reach it; this class
    // is a friend.
    std::shared_ptr<ProductsRequest> request(
        new ProductsRequest(std::move(identifiers), std::move(done), std::move(failed)));
    // The answer is decided when it is delivered, so a change made meanwhile by the owner counts.
    std::weak_ptr<ProductsRequest> weakRequest = request;
    std::weak_ptr<State> weakState = state_;
    state_->loop.post([weakRequest, weakState] {
        auto r = weakRequest.lock();
        auto s = weakState.lock();
        if (!r || !s || r->cancelled_) return;
        // The callbacks move to locals before either runs, so one that calls cancel() does not
        // destroy the function being executed. The request keeps no captures afterwards.
        auto failed = std::move(r->failed_);
        auto done = std::move(r->done_);
        r->cancelled_ = true;  // answered once
        if (s->requestFailure) {
            if (failed) failed(*s->requestFailure);
            return;
        }
        ProductsResponse response;
        // Both lists follow the order asked: "a", "x" with only "a" in the catalogue gives one
        // product and "x" as invalid. An identifier given twice is answered twice.
        for (const auto& id : r->identifiers_) {
            auto it = std::find_if(s->catalogue.begin(), s->catalogue.end(),
                                   [&](const auto& p) { return p.identifier == id; });
            if (it != s->catalogue.end()) response.products.push_back(*it);
            else response.invalidIdentifiers.push_back(id);
        }
        if (done) done(response);
    });
    return request;
}

StoreService::ObserverToken StoreService::addObserver(Observer observer) {
    if (!observer) return 0;
    auto token = state_->nextToken++;
    state_->observers.emplace(token, std::move(observer));
    // Only the new observer gets this catch-up report of the open transactions. A general report
    // posted earlier but not yet delivered reaches it as well, so it can hear of one transaction
    // twice.
    if (!state_->queue.empty()) report(state_, state_->queue, token);
    return token;
}

bool StoreService::removeObserver(ObserverToken token) { return state_->observers.erase(token) > 0; }

std::optional<std::string> StoreService::addPayment(std::string_view productIdentifier, int quantity) {
    auto& s = *state_;
    if (quantity < 1 || s.queue.size() >= kMaxOpenTransactions) return std::nullopt;
    bool known = std::any_of(s.catalogue.begin(), s.catalogue.end(),
                             [&](const auto& p) { return p.identifier == productIdentifier; });
    if (!known) return std::nullopt;
    StoreTransaction t;
    // The counter only rises, so the id of a finished transaction is not given out again: "T1",
    // then "T2", even after "T1" left the queue.
    t.identifier = "T" + std::to_string(s.nextTransaction++);
    t.productIdentifier = std::string(productIdentifier);
    t.quantity = quantity;
    s.queue.push_back(t);
    report(state_, {t});
    return t.identifier;
}

// Works in whatever state the transaction is and reports nothing. Reports already posted still
// arrive, since they carry copies.
bool StoreService::finishTransaction(std::string_view transactionIdentifier) {
    auto& queue = state_->queue;
    auto it = std::find_if(queue.begin(), queue.end(),
                           [&](const auto& t) { return t.identifier == transactionIdentifier; });
    if (it == queue.end()) return false;
    queue.erase(it);
    return true;
}

std::vector<StoreTransaction> StoreService::transactions() const { return state_->queue; }

// Any state may follow any other, and setting the same one again is reported again. The error text
// is overwritten each time, so leaving it out clears an earlier one.
bool StoreService::setTransactionState(std::string_view transactionIdentifier, TransactionState state,
                                       std::string error) {
    auto* t = state_->find(transactionIdentifier);
    if (!t) return false;
    t->state = state;
    t->error = std::move(error);
    report(state_, {*t});
    return true;
}

}  // namespace platform::pay
