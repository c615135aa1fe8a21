// The engine's own table and primary GL context, the game package and entry page seams, the root
// view's host calls and the script alerts.
#include "engine/core/ios/player_systems.h"

#include "engine/core/ios/alert_queue.h"
#include "engine/core/ios/entry_page.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/root_view.h"
#include "engine/core/ios/player_system_rows.h"
#include "engine/core/logger.h"
#include "engine/gl/gl_context.h"

namespace larch {

// Gives each seam its default: the table and GL context are made new for the caller, the package
// and entry page calls go on to the engine's functions, and the view calls go to the root view of
// the one player. Nothing is stored here, so each view call looks the player up again and is
// dropped, not kept for later, when there is no root view.
PlayerSystems::~PlayerSystems() = default;

PlayerSystemTable PlayerSystems::makeTable() { return makeEnginePlayerSystems(); }

std::unique_ptr<GLContext> PlayerSystems::makeGLContext(GLContext* shareParent) {
    return std::make_unique<GLContext>(shareParent);
}

void PlayerSystems::loadGameConfig(NativeContext&) { LarchNative::loadGamePackage(); }

void PlayerSystems::loadPlugin(NativeContext&) { LarchNative::loadPlugin(); }

// The larch:: prefix picks the free function; without it the name would find this member, which
// would call itself.
void PlayerSystems::requestEntryPage(NativeContext& context, std::string_view url, int64_t timeoutMs) {
    larch::requestEntryPage(context, url, timeoutMs);
}

void PlayerSystems::startEntryParser(NativeContext& context) { larch::startEntryParser(context); }

namespace {

// The singleton's root view; none before the player is made or after its destroy.
LarchRTRootView* playerRootView() {
    LarchNativePlayer_ios* player = LarchNativePlayer_ios::instance();
    return player ? player->rootView() : nullptr;
}

}  // namespace

void PlayerSystems::setFpsBoardEnabled(bool enabled) {
    if (LarchRTRootView* root = playerRootView()) root->setFPSBoardEnable(enabled);
}

void PlayerSystems::setNotch(bool useCutout) {
    if (LarchRTRootView* root = playerRootView()) root->setNotch(useCutout);
}

void PlayerSystems::addChildView(const HostView& view) {
    if (LarchRTRootView* root = playerRootView()) root->addChildView(view);
}

void PlayerSystems::offsetForKeyBoard(float delta) {
    if (LarchRTRootView* root = playerRootView()) root->offsetForKeyBoard(delta);
}

void PlayerSystems::createConsoleButton(const HostView& consoleView) {
    if (LarchRTRootView* root = playerRootView()) root->jsConsoleCreateButton(consoleView);
}

// An alert needs a context of the iOS kind, its player and that player's queue; if one of them is
// missing, the message goes to the log instead.
void PlayerSystems::showAlert(NativeContext& context, std::string_view message) {
    auto* ios = dynamic_cast<iOSNativeContext*>(&context);
    HostAlertQueue* alerts = ios && ios->player ? ios->player->alertQueue() : nullptr;
    if (alerts) {
        alerts->showAlert(message);
        return;
    }
    // The precision carries the length, since a string_view need not end in a null character.
    LARCH_LOGE("LarchNative::alert: host alerts are not available: %.*s", static_cast<int>(message.size()),
               message.data());
}

}  // namespace larch
