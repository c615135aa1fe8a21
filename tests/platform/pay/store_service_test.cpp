// The store stand-in: products answered on the next loop turn from the catalogue or refused, a
// request dropped or cancelled never answers, and the payment queue reports every state change to
// its observers, an unfinished transaction again to a new observer.
#include "platform/pay/store_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace platform::pay;

struct StoreFixture : ::testing::Test {
    RunLoop loop{RunLoop::Clock::Manual};
    StoreService store{loop};
    ~StoreFixture() override { loop.shutdown(); }
};

TEST_F(StoreFixture, ProductsComeFromTheCatalogueOnTheNextTurn) {
    store.addProduct({"gem.6", "Six gems", "6.00"});
    store.addProduct({"gem.30", "Thirty gems", "30.00"});
    std::optional<ProductsResponse> answer;
    // The handle stays in a local because a request whose handle is dropped never answers. The
    // answer splits what was asked: "gem.30" lands in products and "nope" in invalidIdentifiers,
    // while "gem.6" is in the catalogue but was not asked for, so it is absent.
    auto request = store.requestProducts({"gem.30", "nope"}, [&](const ProductsResponse& r) { answer = r; },
                                         [](const std::string&) { FAIL() << "refused"; });
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(answer) << "answered inside the call";
    loop.runUntilIdle();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->products.size(), 1u);
    EXPECT_EQ(answer->products[0].identifier, "gem.30");
    EXPECT_EQ(answer->products[0].price, "30.00");
    EXPECT_EQ(answer->invalidIdentifiers, std::vector<std::string>{"nope"});
}

TEST_F(StoreFixture, RequestsRefusedCancelledDroppedOrEmpty) {
    store.addProduct({"gem.6", "Six gems", "6.00"});
    int answers = 0;
    std::string refusal;
    auto done = [&](const ProductsResponse&) { ++answers; };
    auto failed = [&](const std::string& e) { refusal = e; };

    store.setRequestFailure("Cannot connect to the store");
    auto refused = store.requestProducts({"gem.6"}, done, failed);
    loop.runUntilIdle();
    EXPECT_EQ(refusal, "Cannot connect to the store");
    // Left set, the failure would refuse the next two requests as well, and answers staying 0
    // would prove nothing about cancelling.
    store.setRequestFailure(std::nullopt);

    auto cancelled = store.requestProducts({"gem.6"}, done, failed);
    cancelled->cancel();
    store.requestProducts({"gem.6"}, done, failed);  // dropped at once
    loop.runUntilIdle();
    EXPECT_EQ(answers, 0);

    EXPECT_EQ(store.requestProducts({}, done, failed), nullptr);
    // One identifier over the limit. Each entry is the same known product, so repeats count
    // towards the limit and only the length can cause the refusal.
    EXPECT_EQ(store.requestProducts(std::vector<std::string>(StoreService::kMaxIdentifiersPerRequest + 1, "gem.6"),
                                    done, failed),
              nullptr);
}

TEST_F(StoreFixture, QueueReportsEveryChangeAndKeepsUnfinishedOnes) {
    store.addProduct({"gem.6", "Six gems", "6.00"});
    std::vector<std::pair<std::string, TransactionState>> heard;
    auto token = store.addObserver([&](std::span<const StoreTransaction> ts) {
        for (const auto& t : ts) heard.emplace_back(t.identifier, t.state);
    });
    ASSERT_NE(token, 0u);

    EXPECT_FALSE(store.addPayment("unknown"));
    EXPECT_FALSE(store.addPayment("gem.6", 0));
    auto id = store.addPayment("gem.6");
    ASSERT_TRUE(id);
    // The payment is accepted here, but its Purchasing report waits for the next loop turn.
    EXPECT_TRUE(heard.empty());
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].second, TransactionState::Purchasing);

    EXPECT_TRUE(store.setTransactionState(*id, TransactionState::Failed, "card declined"));
    // An unknown identifier must not cause a report either: heard grows from 1 to 2 below, for the
    // failed payment alone.
    EXPECT_FALSE(store.setTransactionState("T999", TransactionState::Purchased));
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], std::make_pair(*id, TransactionState::Failed));
    EXPECT_EQ(store.transactions().at(0).error, "card declined");

    // Not finished: a new observer hears it again.
    int lateHeard = 0;
    // Adds up the transactions in each report, not the number of reports.
    auto late = store.addObserver([&](std::span<const StoreTransaction> ts) { lateHeard += int(ts.size()); });
    loop.runUntilIdle();
    EXPECT_EQ(lateHeard, 1);
    EXPECT_EQ(heard.size(), 2u) << "the earlier observer is not told twice";

    EXPECT_TRUE(store.finishTransaction(*id));
    EXPECT_FALSE(store.finishTransaction(*id));
    EXPECT_TRUE(store.transactions().empty());
    EXPECT_TRUE(store.removeObserver(token));
    EXPECT_TRUE(store.removeObserver(late));
    // With both observers removed, the new payment must leave both counts as they were.
    auto second = store.addPayment("gem.6");
    loop.runUntilIdle();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(lateHeard, 1);
}

TEST_F(StoreFixture, ReportsAfterTheStoreIsGoneAreDropped) {
    int heard = 0;
    {
        // The store dies with its report still queued on a loop that outlives it, so the drain
        // below must not reach the observer.
        StoreService shortLived{loop};
        shortLived.addProduct({"gem.6", "Six gems", "6.00"});
        shortLived.addObserver([&](std::span<const StoreTransaction>) { ++heard; });
        shortLived.addPayment("gem.6");
    }
    loop.runUntilIdle();
    EXPECT_EQ(heard, 0);
}
