// The entry page of a web game: the context's document (a row of the player's table), the request
// of the page named by the option "Entry", its parse when it arrives, and the loader of the page's
// external scripts. Main thread.
#pragma once

#include "engine/core/ios/player_system.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace larch {

class NativeContext;

// Makes the context's document at init (its owner fetches external scripts over the context's
// network) and closes it at stop.
std::unique_ptr<PlayerSystem> makeEntryPageRow();

// Requests the page (a local copy may answer) within timeoutMs (0: the network's default). With
// status 200 the host object's "launch" gets the URL, the locator and the web storage take it as
// the game's URL and the page is parsed; any other answer is logged, sets run state 1 and leaves
// the document empty.
void requestEntryPage(NativeContext& context, std::string_view url, int64_t timeoutMs);
// DomParser::start on the context's document; nothing without one.
void startEntryParser(NativeContext& context);

}  // namespace larch
