// IAPHelper over the store stand-in: refusal before any request, no products, a failed request, the
// purchase of the first product with the handler dropped, and one table of transaction states with
// their handler codes, log lines and whether the transaction is finished.
#include "app/iap_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace platform::pay;

struct IAPHelperTest : ::testing::Test {
    RunLoop loop{RunLoop::Clock::Manual};
    StoreService store{loop};
    std::vector<std::string> logs;
    app::IAPHelper helper{store, [this](std::string_view line) { logs.emplace_back(line); }};
    std::vector<std::pair<int, std::string>> heard;  // code, transaction id ("" for none)

    // An answer without a transaction passes null, recorded as an empty id. The id is copied into
    // heard, so a check does not need the transaction to still exist.
    app::IAPHelper::Handler recorder() {
        return [this](int code, const StoreTransaction* t) { heard.emplace_back(code, t ? t->identifier : ""); };
    }
    // The destructor body runs before any member is destroyed, so the loop shuts down while the
    // helper and store still exist.
    ~IAPHelperTest() override { loop.shutdown(); }
};

TEST_F(IAPHelperTest, PaymentsNotAllowedAnswerMinusTwoAtOnceWithoutARequest) {
    store.setCanMakePayments(false);
    store.addProduct({"gem.6", "Six gems", "6.00"});
    helper.setupEvent(recorder());
    helper.requestProductWithId("gem.6");
    // The loop has not run yet, so this answer came from within the request call itself.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(-2, std::string()));
    EXPECT_FALSE(helper.hasRunningRequest());
    loop.runUntilIdle();
    EXPECT_TRUE(store.transactions().empty());
}

TEST_F(IAPHelperTest, NoProductOrAFailedRequestAnswersMinusOne) {
    helper.setupEvent(recorder());
    helper.requestProductWithId("unknown");
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, -1);
    // The empty answer keeps the handler; a failure drops it with the request.
    EXPECT_TRUE(helper.hasHandler());

    // The handler set at the start is still in place, so this failure is heard without setting it
    // again. Both cases answer -1; only hasHandler tells them apart.
    store.setRequestFailure("offline");
    helper.requestProductWithId("gem.6");
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, -1);
    EXPECT_FALSE(helper.hasHandler());
    EXPECT_FALSE(helper.hasRunningRequest());
}

TEST_F(IAPHelperTest, ANewRequestCancelsTheRunningOne) {
    store.addProduct({"gem.6", "Six gems", "6.00"});
    store.addProduct({"gem.30", "Thirty gems", "30.00"});
    helper.setupEvent(recorder());
    helper.requestProductWithId("gem.6");
    // Asked before the loop runs, while the first request is still unanswered.
    helper.requestProductWithId("gem.30");
    loop.runUntilIdle();
    auto queued = store.transactions();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].productIdentifier, "gem.30");
}

TEST_F(IAPHelperTest, TransactionStatesByTable) {
    struct Case {
        TransactionState state;
        int code;  // 1: no handler call
        const char* logStart;
        bool finished;
    };
    // State 7 expects no call, no log line and a transaction left in the queue.
    const Case cases[] = {
        {TransactionState::Purchased, 0, "交易成功,去验证:", true},
        {TransactionState::Failed, -3, "交易失败:", true},
        {TransactionState::Restored, -4, "已购买过该商品,去验证:", true},
        {TransactionState::Deferred, -5, "交易延时:", false},
        {static_cast<TransactionState>(7), 1, nullptr, false},
    };
    store.addProduct({"gem.6", "Six gems", "6.00"});
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        heard.clear();
        helper.setupEvent(recorder());
        helper.requestProductWithId("gem.6");
        loop.runUntilIdle();
        // The first product was bought and the handler dropped with the request.
        EXPECT_FALSE(helper.hasHandler());
        auto queued = store.transactions();
        ASSERT_EQ(queued.size(), 1u);
        const auto id = queued[0].identifier;
        EXPECT_EQ(logs.back(), "商品:" + id + "被添加进购买列表");
        EXPECT_TRUE(heard.empty()) << "purchasing reaches no handler";

        // Only a handler set again hears the result.
        helper.setupEvent(recorder());
        // Drops the line about queueing, so the count below covers the state change alone.
        logs.clear();
        store.setTransactionState(id, c.state, "declined");
        loop.runUntilIdle();
        if (c.code == 1) {
            EXPECT_TRUE(heard.empty());
            EXPECT_TRUE(logs.empty());
        } else {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0], std::make_pair(c.code, id));
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].rfind(c.logStart, 0), 0u) << logs[0];
            EXPECT_NE(logs[0].find(id), std::string::npos);
        }
        EXPECT_EQ(store.transactions().empty(), c.finished);
        // Deferred and state 7 leave their transaction queued; finishing it here lets the next
        // case find exactly one.
        for (const auto& t : store.transactions()) store.finishTransaction(t.identifier);
    }
}

TEST_F(IAPHelperTest, AResultAfterTheHandlerWasDroppedIsLoggedAndFinishedOnly) {
    store.addProduct({"gem.6", "Six gems", "6.00"});
    helper.setupEvent(recorder());
    helper.requestProductWithId("gem.6");
    loop.runUntilIdle();
    // The id is copied because finishing removes the transaction before the log is compared.
    const auto id = store.transactions().at(0).identifier;
    store.setTransactionState(id, TransactionState::Purchased);
    loop.runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(logs.back(), "交易成功,去验证:" + id);
    EXPECT_TRUE(store.transactions().empty());
}

TEST_F(IAPHelperTest, ReportsAfterTheHelperIsGoneReachNothing) {
    store.addProduct({"gem.6", "Six gems", "6.00"});
    int calls = 0;
    {
        // The scope ends before the loop runs, so the helper is destroyed with its request
        // unanswered.
        app::IAPHelper shortLived{store};
        shortLived.setupEvent([&](int, const StoreTransaction*) { ++calls; });
        shortLived.requestProductWithId("gem.6");
    }
    loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(store.transactions().empty()) << "the cancelled request bought nothing";
}
