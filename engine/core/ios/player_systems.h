// What the player is handed to build its engine: the table of systems its contexts run, the
// primary GL context of each context, and the seams at which the host and the launch reach systems
// (the entry page, the FPS board and root view, host alerts); a seam whose system is not part of
// the engine yet does nothing. Tests hand in recording ones.
#pragma once

#include "engine/core/ios/player_environment.h"
#include "engine/core/ios/player_system.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace larch {

class GLContext;
class NativeContext;

class PlayerSystems {
public:
    virtual ~PlayerSystems();

    // The systems in order; the player asks once and every context it builds runs the table.
    virtual PlayerSystemTable makeTable();
    // The primary GL context, made with each context.
    virtual std::unique_ptr<GLContext> makeGLContext(GLContext* shareParent);

    // The game package configuration with its plugin, and the entry page with its parser.
    virtual void loadGameConfig(NativeContext& context);
    virtual void loadPlugin(NativeContext& context);
    virtual void requestEntryPage(NativeContext& context, std::string_view url, int64_t timeoutMs);
    virtual void startEntryParser(NativeContext& context);
    // The FPS board and the player's root view as the host sets them.
    virtual void setFpsBoardEnabled(bool enabled);
    virtual void setNotch(bool useCutout);
    virtual void addChildView(const HostView& view);
    virtual void offsetForKeyBoard(float delta);
    virtual void createConsoleButton(const HostView& consoleView);
    // A script alert for the player's alert queue; only logged when the host gave no presenter.
    virtual void showAlert(NativeContext& context, std::string_view message);
};

}  // namespace larch
