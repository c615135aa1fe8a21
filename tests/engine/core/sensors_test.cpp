// Sensor readings pushed into platform feeds reach the script as "RTGlobalEvent" calls.
#include "engine/core/sensors.h"

#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

// Each test builds its own Sensors from the shared feed objects, so a reading pushed into a feed
// here travels through the Sensors to the script's recorder, and takeEvents() reads it back from
// there.
class SensorsTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Runs before the eval, which needs a larch_native object to hang its recorder on.
        start();
        // The script side of the external interface: every host-to-script call is recorded.
        eval("globalThis.received = [];"
             "larch_native.invokeCallback = function(m) { received.push(m); };");
        // The Sensors is left for the test to create, so a test can first take some of these feeds
        // away.
        feeds.accelerometer = std::make_shared<platform::AccelerometerFeed>();
        feeds.gyroscope = std::make_shared<platform::GyroscopeFeed>();
        feeds.deviceMotion = std::make_shared<platform::DeviceMotionFeed>();
        feeds.compass = std::make_shared<platform::HeadingFeed>();
    }

    void TearDown() override {
        // As a member, the Sensors would otherwise live on past the base class's TearDown;
        // dropping it here ends its streams while the fixture is still up.
        sensors.reset();
        ScriptFixture::TearDown();
    }

    // The values of the "RTGlobalEvent" calls received since the last look.
    std::vector<std::string> takeEvents() {
        // Each recorded message is JSON whose "value" is itself a string, the event text. A call
        // with another function name fails the check, but its value is still collected.
        std::vector<std::string> values;
        const int count = static_cast<int>(evalNumber("received.length"));
        for (int i = 0; i < count; ++i) {
            const std::string index = std::to_string(i);
            EXPECT_EQ(evalString("JSON.parse(received[" + index + "]).functionName"), "RTGlobalEvent");
            values.push_back(evalString("JSON.parse(received[" + index + "]).value"));
        }
        // The recorder looks up the global "received" at each call, so it fills the new array from
        // here on and the next look sees later events only.
        eval("received = [];");
        return values;
    }

    // Tests that compare whole lists rely on this order of pushes: accelerometer, compass, device
    // motion, gyroscope. The yaw of pi / 2 radians is what shows up as an alpha of 90 degrees.
    void pushAll() {
        feeds.accelerometer->push({0.5, -1, 0.25});
        feeds.compass->push({.magneticHeading = 10, .trueHeading = 12, .headingAccuracy = 5});
        feeds.deviceMotion->push({{.roll = 0, .pitch = 0, .yaw = std::numbers::pi / 2}});
        feeds.gyroscope->push({1, 2, 3});
    }

    using Events = std::vector<std::string>;
    platform::SensorFeeds feeds;
    std::unique_ptr<Sensors> sensors;
};

TEST_F(SensorsTest, NothingIsAvailableWithoutFeeds) {
    sensors = std::make_unique<Sensors>(platform::SensorFeeds{});
    // The four sensors are types 1 to 4; 0 and 5 are the numbers just outside and must be turned
    // down in the same way.
    for (int type = 0; type <= 5; ++type) {
        sensors->start(type, 1);
        EXPECT_FALSE(sensors->isAvailable(type)) << type;
        EXPECT_FALSE(sensors->isWanted(type)) << type;
    }
    // With no feed attached and nothing wanted, these calls must simply do nothing.
    sensors->pause();
    sensors->resume();
    sensors->stop(1);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(SensorsTest, OnlyAttachedFeedsAreAvailable) {
    feeds.gyroscope.reset();
    feeds.compass.reset();
    sensors = std::make_unique<Sensors>(feeds);
    EXPECT_TRUE(sensors->isAvailable(Sensors::kAccelerometer));
    EXPECT_FALSE(sensors->isAvailable(Sensors::kCompass));
    EXPECT_TRUE(sensors->isAvailable(Sensors::kDeviceMotion));
    EXPECT_FALSE(sensors->isAvailable(Sensors::kGyroscope));
    // Starting a sensor without a feed must not be remembered as a wish, or a later resume would
    // try to restart it.
    sensors->start(Sensors::kCompass, 1);
    sensors->start(Sensors::kGyroscope, 1);
    EXPECT_FALSE(sensors->isWanted(Sensors::kCompass));
    EXPECT_FALSE(sensors->isWanted(Sensors::kGyroscope));
}

TEST_F(SensorsTest, ReadingsArriveAsRuntimeEventTexts) {
    sensors = std::make_unique<Sensors>(feeds);
    for (int type = 1; type <= 4; ++type) sensors->start(type, 1);
    pushAll();
    // The texts are compared to the character, including the space after "cmd": and the ".0" on
    // whole numbers, so a change of formatting fails here too.
    EXPECT_EQ(takeEvents(), (Events{
                                "{\"cmd\": \"AccelerometerChange\",\"data\":{\"x\":0.5,\"y\":-1.0,\"z\":0.25}}",
                                "{\"cmd\": \"CompassChange\",\"data\":{\"direction\":12.0,\"accuracy\":5.0}}",
                                "{\"cmd\": \"DeviceMotionChange\",\"data\":{\"alpha\":90.0,\"beta\":0.0,\"gamma\":0.0}}",
                                "{\"cmd\": \"GyroscopeChange\",\"data\":{\"x\":1.0,\"y\":2.0,\"z\":3.0}}",
                            }));
}

TEST_F(SensorsTest, CompassUsesTheTrueHeadingOnlyWhenAboveZeroAndFiltersByOneDegree) {
    sensors = std::make_unique<Sensors>(feeds);
    sensors->start(Sensors::kCompass, 1);
    EXPECT_EQ(feeds.compass->headingFilter(), 1.0);
    // A true heading of -1 is not above zero, so the magnetic 359.5 is reported. As the first
    // reading it has nothing to be filtered against.
    feeds.compass->push({.magneticHeading = 359.5, .trueHeading = -1, .headingAccuracy = 3});
    feeds.compass->push({.magneticHeading = 0.2, .trueHeading = 0, .headingAccuracy = 3});  // 0.7 degrees across north
    // This is 1.5 degrees from the last delivered 359.5 but only 0.8 from the dropped 0.2, so it
    // passes only if the filter measures from the last delivered heading.
    feeds.compass->push({.magneticHeading = 1.0, .trueHeading = 0, .headingAccuracy = 3});
    feeds.compass->push({.magneticHeading = 45.0, .trueHeading = 47.5, .headingAccuracy = 2});
    EXPECT_EQ(takeEvents(), (Events{
                                "{\"cmd\": \"CompassChange\",\"data\":{\"direction\":359.5,\"accuracy\":3.0}}",
                                "{\"cmd\": \"CompassChange\",\"data\":{\"direction\":1.0,\"accuracy\":3.0}}",
                                "{\"cmd\": \"CompassChange\",\"data\":{\"direction\":47.5,\"accuracy\":2.0}}",
                            }));
}

TEST_F(SensorsTest, IntervalKindsAndASecondStartThatOnlyChangesTheInterval) {
    const struct {
        int kind;
        double seconds;
    } kinds[] = {{1, 0.02}, {2, 0.06}, {3, 0.2}, {0, 0.2}, {-7, 0.2}};
    // Kinds other than 1, 2 and 3 fall back to 0.2 seconds, zero and negative ones included.
    for (const auto& k : kinds) EXPECT_EQ(Sensors::intervalSeconds(k.kind), k.seconds) << k.kind;

    sensors = std::make_unique<Sensors>(feeds);
    sensors->start(Sensors::kAccelerometer, 1);
    EXPECT_EQ(feeds.accelerometer->updateInterval(), 0.02);
    // Starting a running sensor again must retune the stream, not add a second one; a second
    // subscription would deliver the reading below twice.
    sensors->start(Sensors::kAccelerometer, 2);
    EXPECT_EQ(feeds.accelerometer->updateInterval(), 0.06);
    sensors->start(Sensors::kGyroscope, 9);
    EXPECT_EQ(feeds.gyroscope->updateInterval(), 0.2);
    feeds.accelerometer->push({1, 1, 1});
    EXPECT_EQ(takeEvents().size(), 1u) << "one stream, one event per reading";
}

TEST_F(SensorsTest, StopEndsTheStreamAndTheWish) {
    sensors = std::make_unique<Sensors>(feeds);
    for (int type = 1; type <= 4; ++type) sensors->start(type, 2);
    for (int type = 1; type <= 4; ++type) {
        sensors->stop(type);
        EXPECT_FALSE(sensors->isWanted(type)) << type;
    }
    EXPECT_FALSE(feeds.accelerometer->isActive());
    EXPECT_FALSE(feeds.compass->isActive());
    // The feeds still accept readings after the stop, but nobody listens, so no event may reach
    // the script.
    pushAll();
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(SensorsTest, PauseAndResumeRestartExactlyTheWantedSensors) {
    sensors = std::make_unique<Sensors>(feeds);
    sensors->start(Sensors::kAccelerometer, 1);
    sensors->start(Sensors::kCompass, 1);
    sensors->start(Sensors::kGyroscope, 2);
    // A pause ends the streams but keeps the wishes, which is what tells resume what to restart.
    sensors->pause();
    EXPECT_TRUE(sensors->isWanted(Sensors::kAccelerometer));
    EXPECT_FALSE(feeds.accelerometer->isActive());
    EXPECT_FALSE(feeds.compass->isActive());
    EXPECT_FALSE(feeds.gyroscope->isActive());
    // Readings pushed during the pause are lost, not queued; queued ones would raise the count of
    // three after the resume.
    pushAll();
    EXPECT_TRUE(takeEvents().empty());

    sensors->resume();
    EXPECT_FALSE(feeds.deviceMotion->isActive());
    // The resume keeps the kind given at the start: kind 2 is 0.06 seconds.
    EXPECT_EQ(feeds.gyroscope->updateInterval(), 0.06);
    pushAll();
    const Events events = takeEvents();
    // Four readings were pushed, but device motion was never started, so three events arrive. The
    // assert stops the test before the indexing below could run past the end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].find("AccelerometerChange"), std::string::npos);
    EXPECT_NE(events[1].find("CompassChange"), std::string::npos);
    EXPECT_NE(events[2].find("GyroscopeChange"), std::string::npos);
}

TEST_F(SensorsTest, AFailureStopsOnlyThatSensorUntilItIsStartedAgain) {
    sensors = std::make_unique<Sensors>(feeds);
    sensors->start(Sensors::kAccelerometer, 1);
    sensors->start(Sensors::kDeviceMotion, 1);
    sensors->start(Sensors::kGyroscope, 1);
    // A failure clears the wish as well as the stream, unlike a pause, and leaves the other
    // sensors running.
    feeds.gyroscope->fail("gyro lost");
    EXPECT_TRUE(logged("ERROR", "LarchNative, startGyroscope gyro lost"));
    EXPECT_FALSE(sensors->isWanted(Sensors::kGyroscope));
    EXPECT_FALSE(feeds.gyroscope->isActive());
    EXPECT_TRUE(feeds.accelerometer->isActive());
    EXPECT_TRUE(feeds.deviceMotion->isActive());
    EXPECT_TRUE(takeEvents().empty()) << "a failure sends no event";

    sensors->pause();
    sensors->resume();
    EXPECT_FALSE(feeds.gyroscope->isActive()) << "a failed sensor is not wanted any more";
    // Both sensors were restarted by the resume, so these failures also show that the new streams
    // report errors.
    feeds.accelerometer->fail("accel lost");
    feeds.deviceMotion->fail("motion lost");
    EXPECT_TRUE(logged("ERROR", "LarchNative, startAccelerometer accel lost"));
    EXPECT_TRUE(logged("ERROR", "LarchNative, startDeviceMotion motion lost"));

    // A failure is not final: a fresh start brings the events back.
    sensors->start(Sensors::kGyroscope, 1);
    feeds.gyroscope->push({0.5, 0.5, 0.5});
    EXPECT_EQ(takeEvents(), (Events{"{\"cmd\": \"GyroscopeChange\",\"data\":{\"x\":0.5,\"y\":0.5,\"z\":0.5}}"}));
}

TEST_F(SensorsTest, NumbersThatJsonCannotHoldAreWrittenAsNull) {
    sensors = std::make_unique<Sensors>(feeds);
    sensors->start(Sensors::kAccelerometer, 1);
    // JSON has no NaN or infinity, so null stands in for each and the event still parses, with the
    // good z value kept.
    feeds.accelerometer->push({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.1});
    EXPECT_EQ(takeEvents(), (Events{"{\"cmd\": \"AccelerometerChange\",\"data\":{\"x\":null,\"y\":null,\"z\":0.1}}"}));
}

TEST_F(SensorsTest, DestructionStopsEveryStream) {
    sensors = std::make_unique<Sensors>(feeds);
    for (int type = 1; type <= 4; ++type) sensors->start(type, 1);
    // The fixture still holds the feeds, so they outlive the Sensors. The pushes below would call
    // into a destroyed object if a stream were left attached.
    sensors.reset();
    EXPECT_FALSE(feeds.accelerometer->isActive());
    EXPECT_FALSE(feeds.compass->isActive());
    EXPECT_FALSE(feeds.deviceMotion->isActive());
    EXPECT_FALSE(feeds.gyroscope->isActive());
    pushAll();
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
}  // namespace larch::testing
