// Helpers shared by the fuzz targets: property checks and quiet logging; scratch folders are the
// test support's temporary folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace larch::fuzz {

// Ends the process with a message when a property that must hold for every input is broken, so
// that libFuzzer keeps the input as a crash; with a handler set, calls it instead and goes on.
void require(bool condition, const char* what);
using RequireHandler = void (*)(const char* what);
void setRequireHandler(RequireHandler handler);

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Whether a picture's header declares more pixels than the picture targets decode. The decoders
// allocate the whole picture from its header, so a few bytes can ask for gigabytes and stop a
// run on the memory limit; such inputs are passed over.
bool declaresHugePicture(std::span<const uint8_t> bytes);

// Turns the engine log off for the rest of the process: the parsers log every bad input.
void silenceLog();

}  // namespace larch::fuzz
