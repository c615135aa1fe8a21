// Motion and heading sensors as feeds: a host or a test pushes readings in, the engine starts and
// stops update streams on them. A sensor without an attached feed is absent. Main thread only:
// a pushed reading reaches the running handler synchronously, inside push().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct Acceleration {
    double x = 0, y = 0, z = 0;  // in g
};

struct RotationRate {
    double x = 0, y = 0, z = 0;  // radians per second
};

struct Attitude {
    double roll = 0, pitch = 0, yaw = 0;  // radians
};

struct DeviceMotion {
    Attitude attitude;
};

struct Heading {
    double magneticHeading = 0;  // degrees from magnetic north
    double trueHeading = -1;     // degrees from true north; negative when unknown
    double headingAccuracy = 0;  // degrees
};

struct SensorError {
    std::string description;
};

// One sensor's stream of readings.
template <class Reading>
class SensorFeed {
public:
    // Called once per reading (error null) or once per failure (reading null).
    using Handler = std::function<void(const Reading* reading, const SensorError* error)>;

    // Host side. Dropped while the stream is stopped. The handler may stop or restart the stream.
    void push(const Reading& reading);
    // Host side: the sensor failed; the handler gets the error. Dropped while stopped.
    void fail(std::string_view description);
    bool isActive() const { return active_; }
    // Seconds between readings that the consumer asked for; the host paces its pushes by it.
    double updateInterval() const { return interval_; }

    // Consumer side. The interval survives stop() and start().
    void setUpdateInterval(double seconds) { interval_ = seconds; }
    // Replaces any earlier handler; readings flow until stop().
    void start(Handler handler);
    void stop();

private:
    Handler handler_;
    double interval_ = 0.0;
    bool active_ = false;
};

using AccelerometerFeed = SensorFeed<Acceleration>;
using GyroscopeFeed = SensorFeed<RotationRate>;
using DeviceMotionFeed = SensorFeed<DeviceMotion>;

// Headings, paced by a filter instead of an interval: a reading is delivered when it is the first
// since start() or when its magnetic heading turned by at least the filter since the last one
// delivered. Headings do not fail.
class HeadingFeed : private SensorFeed<Heading> {
public:
    using SensorFeed<Heading>::Handler;
    using SensorFeed<Heading>::isActive;
    using SensorFeed<Heading>::stop;

    void push(const Heading& heading);
    void start(Handler handler);
    // Degrees; 0 delivers every reading.
    void setHeadingFilter(double degrees) { filter_ = degrees; }
    double headingFilter() const { return filter_; }

private:
    double filter_ = 0.0;
    double lastDelivered_ = 0.0;
    bool delivered_ = false;
};

// The sensors of the device: a null feed is a sensor the device does not have.
struct SensorFeeds {
    std::shared_ptr<AccelerometerFeed> accelerometer;
    std::shared_ptr<GyroscopeFeed> gyroscope;
    std::shared_ptr<DeviceMotionFeed> deviceMotion;
    std::shared_ptr<HeadingFeed> compass;
};

extern template class SensorFeed<Acceleration>;
extern template class SensorFeed<RotationRate>;
extern template class SensorFeed<DeviceMotion>;
extern template class SensorFeed<Heading>;

}  // namespace platform
