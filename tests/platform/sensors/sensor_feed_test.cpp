// Sensor feeds: delivery only while started, failures, re-entrant stops and the heading filter.
#include "platform/sensors/sensors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::AccelerometerFeed;
using platform::Acceleration;
using platform::Heading;
using platform::HeadingFeed;
using platform::SensorError;

// The handler reads the acceleration without checking it for null. That works because the one
// failure here is raised while the feed is stopped, so it must not reach the handler.
TEST(SensorFeed, DeliversReadingsOnlyWhileStarted) {
    AccelerometerFeed feed;
    std::vector<double> xs;
    auto handler = [&](const Acceleration* a, const SensorError*) { xs.push_back(a->x); };
    // A reading pushed before the first start is lost, not kept for later. Of the four readings
    // only 2 and 4 fall between a start and a stop.
    feed.push({1, 0, 0});
    EXPECT_FALSE(feed.isActive());
    feed.setUpdateInterval(0.02);
    feed.start(handler);
    feed.push({2, 0, 0});
    feed.stop();
    feed.push({3, 0, 0});
    feed.fail("ignored while stopped");
    feed.start(handler);
    feed.push({4, 0, 0});
    EXPECT_EQ(xs, (std::vector<double>{2, 4}));
    EXPECT_EQ(feed.updateInterval(), 0.02) << "the interval survives a stop";
}

// The handler calls stop on the feed that is calling it, so the feed has to bear being stopped in
// the middle of a delivery. The reading pushed after the failure must then go nowhere.
TEST(SensorFeed, AHandlerMayStopItsStreamOnAFailure) {
    AccelerometerFeed feed;
    std::vector<std::string> seen;
    feed.start([&](const Acceleration* a, const SensorError* e) {
        if (e) {
            seen.push_back("error " + e->description);
            feed.stop();
            return;
        }
        seen.push_back("x " + std::to_string(static_cast<int>(a->x)));
    });
    feed.push({1, 0, 0});
    feed.fail("lost");
    feed.push({2, 0, 0});
    EXPECT_EQ(seen, (std::vector<std::string>{"x 1", "error lost"}));
    EXPECT_FALSE(feed.isActive());
}

TEST(HeadingFeed, FilterDropsSmallTurnsMeasuredAcrossNorth) {
    HeadingFeed feed;
    std::vector<double> headings;
    feed.setHeadingFilter(5);
    feed.start([&](const Heading* h, const SensorError*) { headings.push_back(h->magneticHeading); });
    // Each heading is measured against the last one delivered, not the last one pushed. 358 passes
    // as the first; 1.0 is 3 degrees on, across north, and is dropped; 3.5 is 5.5 from 358 and
    // passes; 5.0 is 1.5 from that and is dropped; 200 passes and 201 is dropped.
    for (double h : {358.0, 1.0, 3.5, 5.0, 200.0, 201.0}) feed.push({.magneticHeading = h});
    EXPECT_EQ(headings, (std::vector<double>{358.0, 3.5, 200.0}));

    feed.stop();
    feed.start([&](const Heading* h, const SensorError*) { headings.push_back(h->magneticHeading); });
    // One degree from the 200 delivered before the stop, so it would be dropped if the stop had
    // not cleared the remembered heading.
    feed.push({.magneticHeading = 201.0});
    EXPECT_EQ(headings.back(), 201.0) << "the first heading after a start always passes";
    // With a filter of 0 even an unchanged heading passes, which makes five: three from the first
    // run and 201 twice.
    feed.setHeadingFilter(0);
    feed.push({.magneticHeading = 201.0});
    EXPECT_EQ(headings.size(), 5u);
}
