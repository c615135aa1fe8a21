// Sensor streams on the platform feeds and the JSON texts of their runtime events.
#include "engine/core/sensors.h"

#include "engine/core/external_interface.h"
#include "engine/core/logger.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace larch {
namespace {

// Turns readings from four platform feeds into small JSON texts sent to the script as global
// events. A start records the script's wish in a flag and attaches a handler to an idle feed; the
// handler checks a reading, builds its JSON and sends it. Compass headings take a longer way,
// through a receiver object that picks the direction and calls back. Pausing stops the feeds but
// leaves the flags, from which resuming decides what to start again. The handlers hold plain
// pointers to their owner, so the feeds are stopped before the owner goes.
constexpr double kHeadingFilterDegrees = 1.0;

// One event's data object, written compactly. JSON has no NaN or infinity: a reading holding one
// writes null there rather than a text the script cannot parse.
class SensorEventData {
public:
    SensorEventData() : writer_(buffer_) { writer_.StartObject(); }

    SensorEventData& add(const char* key, double value) {
        writer_.Key(key);
        if (std::isfinite(value)) writer_.Double(value);
        else writer_.Null();
        return *this;
    }

    // Closes the object opened by the constructor, so an instance serves one event and takes no
    // add after this. The text lives in buffer_ and is valid only as long as this object, which as
    // a temporary lasts to the end of the calling statement.
    void send(const char* eventName) {
        writer_.EndObject();
        ExternalInterface::sendGlobalEvent(eventName, buffer_.GetString());
    }

private:
    // Must stay declared before writer_, which is constructed on it and keeps writing into it.
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

// For example, a yaw of pi / 2 radians gives 90.
double sensorDegrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The handler's failure path: stops the stream, lets go of the wish and logs. True when the
// reading is usable.
template <class Reading>
bool sensorReadingUsable(platform::SensorFeed<Reading>& feed, bool& wanted, const char* what,
                         const Reading* reading, const platform::SensorError* error) {
    // An error outweighs a reading that comes with it, and a missing reading without an error also
    // counts as a failure, logged with an empty description.
    if (!error && reading) return true;
    feed.stop();
    // With the flag left set, the next resume would start the failed stream again.
    wanted = false;
    Logger::print(LOG_ERROR, "LarchNative, %s %s", what, error ? error->description.c_str() : "");
    return false;
}

}  // namespace

LarchSensorReceiver::LarchSensorReceiver(std::shared_ptr<platform::HeadingFeed> manager)
    : manager_(std::move(manager)), headingAvailable_(manager_ != nullptr) {}

// The heading handler captures this object, while the feed is shared and may outlive it, so
// updates are stopped first.
LarchSensorReceiver::~LarchSensorReceiver() { stopCompress(); }

bool LarchSensorReceiver::startCompress(CompassReceiver receiver) {
    if (!headingAvailable_) return false;
    // Replaced even while updates run: the handler looks up compassReceiver_ at each heading, so
    // the new receiver takes over without a restart.
    compassReceiver_ = std::move(receiver);
    if (!compressActive_) {
        manager_->setHeadingFilter(kHeadingFilterDegrees);
        // Errors are dropped here: unlike the other three sensors, a compass failure neither stops
        // the stream nor clears the wish.
        manager_->start([this](const platform::Heading* heading, const platform::SensorError*) {
            if (heading) didUpdateHeading(*heading);
        });
        compressActive_ = true;
    }
    return true;
}

void LarchSensorReceiver::stopCompress() {
    if (!headingAvailable_ || !compressActive_) return;
    manager_->stop();
    compressActive_ = false;
}

void LarchSensorReceiver::didUpdateHeading(const platform::Heading& heading) {
    if (!compassReceiver_) return;
    // A true heading of -1 with a magnetic one of 90 gives 90; a true heading of exactly 0 also
    // yields to the magnetic one.
    const double direction = heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading;
    // Called through a copy, so a receiver that calls startCompress and replaces compassReceiver_
    // does not destroy the function being run.
    CompassReceiver receiver = compassReceiver_;
    receiver(direction, heading.headingAccuracy);
}

// feeds_ is declared before receiver_ and so is filled first; the receiver then shares the compass
// feed from it.
Sensors::Sensors(platform::SensorFeeds feeds)
    : feeds_(std::move(feeds)), receiver_(std::make_unique<LarchSensorReceiver>(feeds_.compass)) {}

Sensors::~Sensors() {
    // Stops the streams while the members their handlers use still exist; it also needs receiver_,
    // which is therefore released last.
    pause();
    wantAccelerometer_ = wantCompass_ = wantDeviceMotion_ = wantGyroscope_ = false;
    receiver_.reset();
}

double Sensors::intervalSeconds(int intervalKind) {
    switch (intervalKind) {
        case 1: return 0.02;
        case 2: return 0.06;
        default: return 0.2;
    }
}

bool Sensors::isAvailable(int type) const {
    switch (type) {
        case kAccelerometer: return feeds_.accelerometer != nullptr;
        case kCompass: return receiver_->headingAvailable();
        case kDeviceMotion: return feeds_.deviceMotion != nullptr;
        case kGyroscope: return feeds_.gyroscope != nullptr;
        default: return false;
    }
}

bool Sensors::isWanted(int type) const {
    switch (type) {
        case kAccelerometer: return wantAccelerometer_;
        case kCompass: return wantCompass_;
        case kDeviceMotion: return wantDeviceMotion_;
        case kGyroscope: return wantGyroscope_;
        default: return false;
    }
}

void Sensors::start(int type, int intervalKind) {
    // The private start methods dereference their feed without a check, so this test has to come
    // first.
    if (!isAvailable(type)) return;
    const double interval = intervalSeconds(intervalKind);
    switch (type) {
        case kAccelerometer:
            feeds_.accelerometer->setUpdateInterval(interval);
            startAccelerometer();
            break;
        case kCompass:
            // The interval is not used for the compass, whose updates are limited by the heading
            // filter instead.
            startCompass();
            break;
        case kDeviceMotion:
            feeds_.deviceMotion->setUpdateInterval(interval);
            startDeviceMotion();
            break;
        case kGyroscope:
            feeds_.gyroscope->setUpdateInterval(interval);
            startGyroscope();
            break;
        default:
            break;
    }
}

void Sensors::stop(int type) {
    switch (type) {
        case kAccelerometer:
            // No availability test comes before this, so the feed may be null. The flag is cleared
            // even when the feed is idle, which lets a stop during a pause prevent the restart.
            if (feeds_.accelerometer && feeds_.accelerometer->isActive()) feeds_.accelerometer->stop();
            wantAccelerometer_ = false;
            break;
        case kCompass:
            receiver_->stopCompress();
            wantCompass_ = false;
            break;
        case kDeviceMotion:
            if (feeds_.deviceMotion && feeds_.deviceMotion->isActive()) feeds_.deviceMotion->stop();
            wantDeviceMotion_ = false;
            break;
        case kGyroscope:
            if (feeds_.gyroscope && feeds_.gyroscope->isActive()) feeds_.gyroscope->stop();
            wantGyroscope_ = false;
            break;
        default:
            break;
    }
}

void Sensors::pause() {
    if (feeds_.accelerometer && feeds_.accelerometer->isActive()) feeds_.accelerometer->stop();
    receiver_->stopCompress();
    if (feeds_.deviceMotion && feeds_.deviceMotion->isActive()) feeds_.deviceMotion->stop();
    if (feeds_.gyroscope && feeds_.gyroscope->isActive()) feeds_.gyroscope->stop();
}

// A flag is set only after start found the feed, and feeds_ is not reassigned, so the start
// methods can be called without asking for availability again.
void Sensors::resume() {
    if (wantAccelerometer_) startAccelerometer();
    if (wantCompass_) startCompass();
    if (wantDeviceMotion_) startDeviceMotion();
    if (wantGyroscope_) startGyroscope();
}

void Sensors::startAccelerometer() {
    // Set before the feed starts, so that a failure reported during the start call can clear it
    // and is not overwritten.
    wantAccelerometer_ = true;
    auto& feed = *feeds_.accelerometer;
    if (feed.isActive()) return;
    feed.start([this, &feed](const platform::Acceleration* reading, const platform::SensorError* error) {
        if (!sensorReadingUsable(feed, wantAccelerometer_, "startAccelerometer", reading, error)) return;
        SensorEventData().add("x", reading->x).add("y", reading->y).add("z", reading->z).send("AccelerometerChange");
    });
}

void Sensors::startDeviceMotion() {
    wantDeviceMotion_ = true;
    auto& feed = *feeds_.deviceMotion;
    if (feed.isActive()) return;
    feed.start([this, &feed](const platform::DeviceMotion* reading, const platform::SensorError* error) {
        if (!sensorReadingUsable(feed, wantDeviceMotion_, "startDeviceMotion", reading, error)) return;
        const platform::Attitude& attitude = reading->attitude;
        // The attitude's angles are in radians, while the event carries degrees: yaw as alpha,
        // pitch as beta, roll as gamma.
        SensorEventData()
            .add("alpha", sensorDegrees(attitude.yaw))
            .add("beta", sensorDegrees(attitude.pitch))
            .add("gamma", sensorDegrees(attitude.roll))
            .send("DeviceMotionChange");
    });
}

void Sensors::startGyroscope() {
    wantGyroscope_ = true;
    auto& feed = *feeds_.gyroscope;
    if (feed.isActive()) return;
    feed.start([this, &feed](const platform::RotationRate* reading, const platform::SensorError* error) {
        if (!sensorReadingUsable(feed, wantGyroscope_, "startGyroscope", reading, error)) return;
        SensorEventData().add("x", reading->x).add("y", reading->y).add("z", reading->z).send("GyroscopeChange");
    });
}

void Sensors::startCompass() {
    wantCompass_ = true;
    // Captures nothing, so the receiver may keep this function without depending on the lifetime
    // of Sensors.
    receiver_->startCompress([](double direction, double accuracy) {
        SensorEventData().add("direction", direction).add("accuracy", accuracy).send("CompassChange");
    });
}

}  // namespace larch
