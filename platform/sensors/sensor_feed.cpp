// The sensor feeds' delivery: readings go to the running handler, headings through their filter.
#include "platform/sensors/sensors.h"

#include <cmath>
#include <utility>

namespace platform {

template <class Reading>
void SensorFeed<Reading>::push(const Reading& reading) {
    if (!active_ || !handler_) return;
    // A copy: the handler may stop the stream, which drops the stored one while it runs.
    Handler handler = handler_;
    handler(&reading, nullptr);
}

template <class Reading>
void SensorFeed<Reading>::fail(std::string_view description) {
    if (!active_ || !handler_) return;
    const SensorError error{std::string(description)};
    Handler handler = handler_;
    handler(nullptr, &error);
}

template <class Reading>
void SensorFeed<Reading>::start(Handler handler) {
    handler_ = std::move(handler);
    active_ = true;
}

template <class Reading>
void SensorFeed<Reading>::stop() {
    active_ = false;
    handler_ = nullptr;
}

template class SensorFeed<Acceleration>;
template class SensorFeed<RotationRate>;
template class SensorFeed<DeviceMotion>;
template class SensorFeed<Heading>;

namespace {

// The smaller angle between two headings in degrees, across north.
double headingTurnDegrees(double from, double to) {
    double turn = std::fmod(std::fabs(to - from), 360.0);
    return turn > 180.0 ? 360.0 - turn : turn;
}

}  // namespace

void HeadingFeed::push(const Heading& heading) {
    if (!isActive()) return;
    if (delivered_ && headingTurnDegrees(lastDelivered_, heading.magneticHeading) < filter_) return;
    delivered_ = true;
    lastDelivered_ = heading.magneticHeading;
    SensorFeed<Heading>::push(heading);
}

void HeadingFeed::start(Handler handler) {
    delivered_ = false;
    SensorFeed<Heading>::start(std::move(handler));
}

}  // namespace platform
