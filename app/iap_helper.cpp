// IAPHelper over the store stand-in: the request, the purchase of the first product, and the
// transaction table by state.
#include "app/iap_helper.h"

#include <utility>

namespace app {

using platform::pay::StoreTransaction;
using platform::pay::TransactionState;

namespace {

// Used for the failed and deferred log lines; the state is written as its enum number, and the
// error only when there is one.
std::string describe(const StoreTransaction& t) {
    std::string text = "<transaction " + t.identifier + " product " + t.productIdentifier +
                       " quantity " + std::to_string(t.quantity) + " state " +
                       std::to_string(static_cast<int>(t.state));
    if (!t.error.empty()) text += " error " + t.error;
    return text + ">";
}

}  // namespace

IAPHelper::IAPHelper(platform::pay::StoreService& store, Log log) : store_(store), log_(std::move(log)) {}

// The store is held by reference and is called here, so it must outlive the helper.
IAPHelper::~IAPHelper() {
    if (productsRequest_) productsRequest_->cancel();
    if (observer_) store_.removeObserver(observer_);
}

void IAPHelper::log(const std::string& line) const {
    if (log_) log_(line);
}

// Without a handler the report is dropped quietly. The transaction pointer refers to the caller's
// data, so a handler copies what it wants to keep.
void IAPHelper::call(int code, const StoreTransaction* transaction) {
    // Copied: the handler may replace itself.
    if (auto handler = completionHandler_) handler(code, transaction);
}

void IAPHelper::setupEvent(Handler handler) {
    // Token 0 means not observing yet. A later call only swaps the handler; a second observer
    // would report every transaction twice.
    if (!observer_) {
        // The callback holds the helper's marker weakly instead of a bare this: once the helper is
        // destroyed the lock fails and the answer is ignored.
        std::weak_ptr<IAPHelper*> weak = self_;
        observer_ = store_.addObserver([weak](std::span<const StoreTransaction> transactions) {
            if (auto self = weak.lock()) (*self)->paymentQueueUpdatedTransactions(transactions);
        });
    }
    completionHandler_ = std::move(handler);
}

void IAPHelper::requestProductWithId(std::string productId) {
    // Asked before anything is cancelled, so a refusal leaves a running request as it was.
    if (!store_.canMakePayments()) {
        call(-2, nullptr);
        return;
    }
    // Only one request is kept, so that an answer to the former product is not taken for the new
    // one.
    if (productsRequest_) productsRequest_->cancel();
    std::weak_ptr<IAPHelper*> weak = self_;
    productsRequest_ = store_.requestProducts(
        {std::move(productId)},
        [weak](const platform::pay::ProductsResponse& response) {
            if (auto self = weak.lock()) (*self)->productsRequestDidReceiveResponse(response);
        },
        [weak](const std::string& error) {
            if (auto self = weak.lock()) (*self)->requestDidFailWithError(error);
        });
}

// True says only that the payment was queued. Its outcome arrives later through
// paymentQueueUpdatedTransactions.
bool IAPHelper::purchaseProduct(const platform::pay::StoreProduct& product) {
    return store_.addPayment(product.identifier).has_value();
}

void IAPHelper::productsRequestDidReceiveResponse(const platform::pay::ProductsResponse& response) {
    if (response.products.empty()) {
        call(-1, nullptr);
        return;
    }
    purchaseProduct(response.products.front());
    clearRequestAndHandler();
}

void IAPHelper::requestDidFailWithError(const std::string& error) {
    log("products request failed: " + error);
    call(-1, nullptr);
    clearRequestAndHandler();
}

void IAPHelper::clearRequestAndHandler() {
    productsRequest_.reset();
    completionHandler_ = {};
}

// Each transaction of a batch is handled by its own state, in the order given. Purchased, failed
// and restored ones are settled, so they are finished once reported.
void IAPHelper::paymentQueueUpdatedTransactions(std::span<const StoreTransaction> transactions) {
    for (const auto& t : transactions) {
        switch (t.state) {
        case TransactionState::Purchasing:
            log("商品:" + t.identifier + "被添加进购买列表");
            break;
        case TransactionState::Purchased:
            log("交易成功,去验证:" + t.identifier);
            // The handler runs before the transaction is finished, so the purchase is still
            // unfinished in the store while it is being handled.
            call(0, &t);
            store_.finishTransaction(t.identifier);
            break;
        case TransactionState::Failed:
            log("交易失败:" + describe(t));
            call(-3, &t);
            store_.finishTransaction(t.identifier);
            break;
        case TransactionState::Restored:
            log("已购买过该商品,去验证:" + t.identifier);
            call(-4, &t);
            store_.finishTransaction(t.identifier);
            break;
        // A deferred payment still waits for its outcome, so it is reported but not finished.
        case TransactionState::Deferred:
            log("交易延时:" + describe(t));
            call(-5, &t);
            break;
        // A state not listed above is neither reported nor finished.
        default:
            break;
        }
    }
}

}  // namespace app
