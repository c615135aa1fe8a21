// Small text and device helpers of the SDK's pages: digests, escaping, trimming and format checks,
// the signed query of the SDK's web pages, the resource bundle, order numbers, time stamps and the
// device model name. No state.
#pragma once

#include "sdk/hv/core/share_vale.h"

#include "platform/foundation/clock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hv {

// MD5 of the text's bytes up to the first zero byte, as 32 lower-case hex digits.
std::string md5String(std::string_view text);
// Each of the first `length` bytes as two lower-case hex digits; "" for a length of 0 or less.
std::string stringFromBytes(std::span<const std::uint8_t> bytes, std::int32_t length);
// Every character but ASCII letters, digits, "-", "." and "_" percent-escaped, non-ASCII ones
// from their GB 18030 bytes; none when the text is not UTF-8 or has no GB 18030 form.
std::optional<std::string> urlEncodedString(std::string_view text);

// Without leading and trailing blanks and tabs (line breaks kept).
std::string trimmedWhitespaceString(std::string_view text);
// Without leading and trailing blanks, tabs and line breaks.
std::string trimmedWhitespaceAndNewlineString(std::string_view text);
bool isEmptyOrWhitespace(std::string_view text);

// A mainland mobile number or a fixed line with area code.
bool isTelephone(std::string_view text);
// An address of RFC 5322's grammar (dot-atom or quoted local part; domain labels or a bracketed
// IPv4 literal), compared lower-cased.
bool isEmail(std::string_view text);
// 6 to 20 characters (UTF-16 units, no line breaks) with at least one digit and one ASCII letter.
bool isWeakPswd(std::string_view text);
// True when `sign` is the MD5 of "username=<u>&appkey=<k>&logintime=<t>".
bool isSignWithUserName(std::string_view sign, std::string_view userName, std::string_view appKey,
                        std::string_view sinceTime);
// One or more ASCII letters, "://", then any run of non-white-space characters.
bool isURL(std::string_view text);
// NO for nil or empty; else YES when every character is a digit or ".".
bool isNumber(const std::optional<std::string>& text);

// The signed query of the SDK's web pages: "?gid=..&gameid=..&sid=..&username=..&logintime=..
// &sign=..&device=ios". Each value is percent-escaped (UTF-8); the sign is the MD5 of
// "username=<user>&appkey=<key>&logintime=<t>" over the raw values. Missing values are empty.
std::string getWebViewURLArgument(ShareVale& vale, std::string_view appKey, const platform::WallClock& clock);

// The SDK's resource bundle "DOZUV.bundle" in the main bundle when it is there and not empty;
// else the main bundle itself.
std::string getBundlePath(const std::string& mainBundle);
// "DOZUV.bundle/<name>" when the main bundle holds the resource bundle; else the name.
std::string getImagePath(std::string_view name, const std::string& mainBundle);

// The current time in milliseconds (rounded) followed by ((random + 1000) mod 2^32) mod 10000.
std::string getOrderNumber(const platform::WallClock& clock, std::uint32_t random);
// The same with a random number of the system's generator.
std::string getOrderNumber(const platform::WallClock& clock);
// The current time in whole seconds since 1970, rounded.
std::string getNowTimeTimestamp(const platform::WallClock& clock);

// The device model name for a machine identifier (the machine field of uname).
std::string deviceModelName(std::string_view machine);
// The name for this machine.
std::string devicePlatform();

}  // namespace hv
