// Names of the application-wide notifications that the host (or a test) posts.
#pragma once

namespace platform {

inline constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
inline constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActive";
inline constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
inline constexpr const char* kDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";

}  // namespace platform
