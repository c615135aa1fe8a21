// The engine's own table and primary GL context, the game package and entry page seams, and the
// script alerts.
#include "engine/core/ios/player_systems.h"

#include "engine/core/ios/entry_page.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/ios/player_system_rows.h"
#include "engine/core/logger.h"
#include "engine/gl/gl_context.h"

namespace larch {

PlayerSystems::~PlayerSystems() = default;

PlayerSystemTable PlayerSystems::makeTable() { return makeEnginePlayerSystems(); }

std::unique_ptr<GLContext> PlayerSystems::makeGLContext(GLContext* shareParent) {
    return std::make_unique<GLContext>(shareParent);
}

void PlayerSystems::loadGameConfig(NativeContext&) { LarchNative::loadGamePackage(); }

void PlayerSystems::loadPlugin(NativeContext&) { LarchNative::loadPlugin(); }

void PlayerSystems::requestEntryPage(NativeContext& context, std::string_view url, int64_t timeoutMs) {
    larch::requestEntryPage(context, url, timeoutMs);
}

void PlayerSystems::startEntryParser(NativeContext& context) { larch::startEntryParser(context); }

void PlayerSystems::showAlert(NativeContext&, std::string_view message) {
    LARCH_LOGE("LarchNative::alert: host alerts are not available: %.*s", static_cast<int>(message.size()),
               message.data());
}

}  // namespace larch
