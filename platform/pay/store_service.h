// The in-app purchase store as the app sees it: whether payments are allowed, a products request
// for a set of identifiers, and the payment queue whose transactions move through their states and
// are reported to the queue's observers. A stand-in: the catalogue, refusals and every state change
// are set by its owner (a test, or the app's demo), never by a remote store. Main thread only;
// answers and reports arrive on the loop's next turn, never inside the call that caused them.
#pragma once

#include "platform/runloop/run_loop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pay {

struct StoreProduct {
    std::string identifier;
    std::string title;
    std::string price;  // as the store shows it, e.g. "6.00"
};

// The store's numbering; a report may carry a value outside the named ones (a newer store).
enum class TransactionState : int { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct StoreTransaction {
    std::string identifier;
    std::string productIdentifier;
    int quantity = 1;
    TransactionState state = TransactionState::Purchasing;
    std::string error;  // why a failed one failed
};

struct ProductsResponse {
    std::vector<StoreProduct> products;
    std::vector<std::string> invalidIdentifiers;
};

class StoreService;

// A running products request; cancelled when dropped or cancel()ed (its callbacks then never run).
class ProductsRequest {
public:
    using Done = std::function<void(const ProductsResponse&)>;
    using Failed = std::function<void(const std::string& error)>;
    ~ProductsRequest();
    ProductsRequest(const ProductsRequest&) = delete;
    ProductsRequest& operator=(const ProductsRequest&) = delete;
    void cancel();
    bool isCancelled() const { return cancelled_; }
    const std::vector<std::string>& identifiers() const { return identifiers_; }

private:
    friend class StoreService;
    ProductsRequest(std::vector<std::string> identifiers, Done done, Failed failed)
        : identifiers_(std::move(identifiers)), done_(std::move(done)), failed_(std::move(failed)) {}
    std::vector<std::string> identifiers_;
    Done done_;
    Failed failed_;
    bool cancelled_ = false;
};

class StoreService {
public:
    using Observer = std::function<void(std::span<const StoreTransaction>)>;
    using ObserverToken = std::uint64_t;
    // Caps on what a caller can make the stand-in keep.
    static constexpr std::size_t kMaxIdentifiersPerRequest = 100;
    static constexpr std::size_t kMaxOpenTransactions = 1000;

    explicit StoreService(RunLoop& loop);
    ~StoreService();
    StoreService(const StoreService&) = delete;
    StoreService& operator=(const StoreService&) = delete;

    // Whether this user may pay at all (parental limits and the like); true by default.
    bool canMakePayments() const;

    // A request for the products of these identifiers; the answer lists those in the catalogue and
    // names the rest invalid, or fails with the set refusal. Null when the list is empty or over
    // the cap (nothing to ask the store).
    std::shared_ptr<ProductsRequest> requestProducts(std::vector<std::string> identifiers, ProductsRequest::Done done,
                                                     ProductsRequest::Failed failed);

    // The payment queue. Observers hear every state change of every transaction, in the order they
    // were added; the token removes one (0 is never a token).
    ObserverToken addObserver(Observer observer);
    bool removeObserver(ObserverToken token);
    // Queues a payment for a catalogue product: a new transaction, reported as purchasing. None for
    // an unknown product, a quantity below 1 or a full queue.
    std::optional<std::string> addPayment(std::string_view productIdentifier, int quantity = 1);
    // Takes a transaction off the queue; an unfinished one is reported again to each new observer,
    // as the store does after a restart. False when it is not on the queue.
    bool finishTransaction(std::string_view transactionIdentifier);
    std::vector<StoreTransaction> transactions() const;

    // The owner's controls.
    void setCanMakePayments(bool allowed);
    void addProduct(StoreProduct product);
    // From now on requests fail with this text; none: they answer again.
    void setRequestFailure(std::optional<std::string> error);
    // Moves a queued transaction to a state and reports it. False when it is not on the queue.
    bool setTransactionState(std::string_view transactionIdentifier, TransactionState state, std::string error = {});

private:
    struct State;
    static void report(const std::shared_ptr<State>& state, std::vector<StoreTransaction> changed,
                       std::optional<ObserverToken> only = {});
    std::shared_ptr<State> state_;
};

}  // namespace platform::pay
