// The player's engine context: it creates every engine system in order at init, drives them once
// per frame, pauses and resumes them, and deletes them one by one at stop.
#pragma once

#include "engine/core/ios/player_systems.h"
#include "engine/core/native_context.h"
#include "platform/foundation/app_folders.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace larch {

class LarchNativePlayer_ios;

class iOSNativeContext : public NativeContext {
public:
    // Creates the primary GL context (no share parent); the player link stays empty.
    iOSNativeContext(std::shared_ptr<PlayerSystems> systems, platform::AppFolders folders);
    // Deletes the sensors first, then the base part.
    ~iOSNativeContext() override;

    // The debug switch, the script engine and text input, every engine system in order, the
    // script globals, then the sensors.
    void init();
    // The context's part of a frame; answers whether the frame is to be presented.
    bool update(float dt);
    void pause();
    void resume();
    // Deletes the systems one by one; the context stays, empty. With clearOptions the options go.
    void stop(bool clearOptions);
    // Gives the game view the screen's aspect turned on its side, centred.
    void fitViewToScreen() override;

    PlayerSystems& systems() const { return *systems_; }

    LarchNativePlayer_ios* player = nullptr;
    // Script functions whose system this build lacks that have said so in this context already:
    // such a function may run every frame, and one line per game is enough.
    std::set<std::string, std::less<>> reportedMissingSystems;

private:
    // The engine's own part of init, after the platform part.
    void initEngineSystems();

    std::shared_ptr<PlayerSystems> systems_;
    platform::AppFolders folders_;
};

}  // namespace larch
