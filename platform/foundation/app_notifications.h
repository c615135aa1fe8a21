// Names of the application-wide notifications that the host (or a test) posts.
#pragma once

namespace platform {

inline constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
inline constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActive";
inline constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
inline constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForeground";
inline constexpr const char* kDidFinishLaunchingNotification = "ApplicationDidFinishLaunching";
inline constexpr const char* kWillTerminateNotification = "ApplicationWillTerminate";
inline constexpr const char* kDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";
// The status bar's frame changed: the screen turned (the screen facts are updated first).
inline constexpr const char* kDidChangeStatusBarFrameNotification = "ApplicationDidChangeStatusBarFrame";

}  // namespace platform
