// IAPHelper: a small client of the in-app purchase store. It asks for one product, buys the first
// one the store knows, and reports the payment queue's transactions to a handler by state. Not used
// by the shell's start-up or game flow. Main thread only.
#pragma once

#include "platform/pay/store_service.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace app {

class IAPHelper {
public:
    // Codes: 0 purchased, -1 no product or the request failed, -2 payments not allowed, -3 failed,
    // -4 restored, -5 deferred. The transaction is null where there is none.
    using Handler = std::function<void(int code, const platform::pay::StoreTransaction* transaction)>;
    using Log = std::function<void(std::string_view line)>;

    explicit IAPHelper(platform::pay::StoreService& store, Log log = {});
    ~IAPHelper();
    IAPHelper(const IAPHelper&) = delete;
    IAPHelper& operator=(const IAPHelper&) = delete;

    // Observes the payment queue (once) and keeps the handler, replacing an earlier one.
    void setupEvent(Handler handler);
    // When payments are allowed: cancels a running request and asks for this one product;
    // otherwise the handler hears -2 at once.
    void requestProductWithId(std::string productId);
    // Queues a payment for the product; true when the store took it.
    bool purchaseProduct(const platform::pay::StoreProduct& product);

    bool hasRunningRequest() const { return productsRequest_ != nullptr; }
    bool hasHandler() const { return static_cast<bool>(completionHandler_); }

private:
    void productsRequestDidReceiveResponse(const platform::pay::ProductsResponse& response);
    void requestDidFailWithError(const std::string& error);
    void paymentQueueUpdatedTransactions(std::span<const platform::pay::StoreTransaction> transactions);
    void clearRequestAndHandler();
    void call(int code, const platform::pay::StoreTransaction* transaction);
    void log(const std::string& line) const;

    platform::pay::StoreService& store_;
    Log log_;
    platform::pay::StoreService::ObserverToken observer_ = 0;
    std::shared_ptr<platform::pay::ProductsRequest> productsRequest_;
    Handler completionHandler_;
    // Lets the store's answers find out that this helper is gone.
    std::shared_ptr<IAPHelper*> self_ = std::make_shared<IAPHelper*>(this);
};

}  // namespace app
