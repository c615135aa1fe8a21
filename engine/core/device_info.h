// Facts about the machine the engine runs on (system version, architecture, model, the persisted
// vendor identifier) and thread naming.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace larch {

// The packed system version major * 2^24 + minor * 2^16 + patch of the running system (on Linux the
// kernel release), computed once.
uint32_t getIOSVersion();
// Packs the leading "major.minor.patch" numbers of a version text; missing parts read 0.
uint32_t packSystemVersion(std::string_view versionText);
// The processor architecture as the system names it (uname machine).
std::string getArchName();
// Names the calling thread; Linux keeps the first 15 bytes.
void setThreadName(const char* name);

namespace IOSPlatform {

std::string getDeviceBrand();
// The hardware model identifier: the machine name of uname.
std::string getDeviceModel();
std::string getPlatformName();
// System name, one blank, system version ("Linux 6.1.0-18-amd64").
std::string getSystemName();

// The identifier-for-vendor: an upper-case UUID made at first use and kept in the application's
// Library folder. When it cannot be stored, a fresh identifier for this call only.
std::string getVendorId();

// Adds the member "idfv" to the JSON object being written (a RapidJSON-style writer).
template <class JsonWriter>
void addVendorId(JsonWriter& writer) {
    const std::string id = getVendorId();
    writer.Key("idfv");
    writer.String(id.c_str(), static_cast<unsigned>(id.size()));
}

}  // namespace IOSPlatform
}  // namespace larch
