// The game's motion sensors: accelerometer, compass, device motion and gyroscope, started and
// stopped by the script; every reading goes to the script as a runtime event ("RTGlobalEvent").
// Readings come from the platform's sensor feeds; a sensor without a feed is not available.
#pragma once

#include "platform/sensors/sensors.h"

#include <functional>
#include <memory>

namespace larch {

// Receives compass headings from the heading feed and hands them to one receiver function.
class LarchSensorReceiver {
public:
    using CompassReceiver = std::function<void(double direction, double accuracy)>;

    // Heading availability is asked once, here: it is whether a feed is given.
    explicit LarchSensorReceiver(std::shared_ptr<platform::HeadingFeed> manager);
    ~LarchSensorReceiver();
    LarchSensorReceiver(const LarchSensorReceiver&) = delete;
    LarchSensorReceiver& operator=(const LarchSensorReceiver&) = delete;

    // False without headings. Otherwise keeps the receiver (replacing an earlier one) and starts
    // heading updates with a 1 degree filter unless they are running.
    bool startCompress(CompassReceiver receiver);
    // Stops heading updates when they are running.
    void stopCompress();
    // Each heading: the receiver gets the true heading when it is above 0, else the magnetic one.
    void didUpdateHeading(const platform::Heading& heading);

    bool headingAvailable() const { return headingAvailable_; }
    bool compressActive() const { return compressActive_; }

private:
    std::shared_ptr<platform::HeadingFeed> manager_;
    CompassReceiver compassReceiver_;
    bool headingAvailable_;
    bool compressActive_ = false;
};

class Sensors {
public:
    // Sensor types as the script names them.
    enum Type : int { kAccelerometer = 1, kCompass = 2, kDeviceMotion = 3, kGyroscope = 4 };

    explicit Sensors(platform::SensorFeeds feeds);
    // Pauses, then clears the wanted flags.
    ~Sensors();
    Sensors(const Sensors&) = delete;
    Sensors& operator=(const Sensors&) = delete;

    // Interval kind 1 gives 0.02 s between readings, 2 gives 0.06 s, any other 0.2 s. Starting a
    // running sensor only changes its interval. Unknown types and absent sensors: nothing.
    void start(int type, int intervalKind);
    // Stops the sensor and clears its wanted flag.
    void stop(int type);
    // With the application: stops every sensor but keeps the wanted flags; resume starts again the
    // wanted ones (accelerometer, compass, device motion, gyroscope) with their last intervals.
    void pause();
    void resume();

    bool isAvailable(int type) const;
    // Set while the script wants the sensor (it survives a pause).
    bool isWanted(int type) const;

    static double intervalSeconds(int intervalKind);

private:
    void startAccelerometer();
    void startDeviceMotion();
    void startGyroscope();
    void startCompass();

    platform::SensorFeeds feeds_;
    std::unique_ptr<LarchSensorReceiver> receiver_;
    bool wantAccelerometer_ = false;
    bool wantCompass_ = false;
    bool wantDeviceMotion_ = false;
    bool wantGyroscope_ = false;
};

}  // namespace larch
