// The player's engine context: it runs the player's table of systems in its sequences (init, the
// frame, pause, resume, stop, destruction) with its own steps between the rows.
#pragma once

#include "engine/core/ios/player_system.h"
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
    // Creates the primary GL context (no share parent); the player link stays empty. No table: the
    // systems' own, none: the engine's seams.
    iOSNativeContext(std::shared_ptr<PlayerSystems> systems, std::shared_ptr<const PlayerSystemTable> table,
                     platform::AppFolders folders);
    // The table's destruction steps (the sensors) first, then the base part.
    ~iOSNativeContext() override;

    // The debug switch, then the table's init sequence around the base init's own steps.
    void init();
    // The context's part of a frame; answers whether the frame is to be presented.
    bool update(float dt);
    void pause();
    void resume();
    // The table's stop sequence deletes the systems one by one; the context stays, empty. With
    // clearOptions the options go.
    void stop(bool clearOptions);

    PlayerSystems& systems() const { return *systems_; }
    const PlayerSystemTable& table() const { return *table_; }

    LarchNativePlayer_ios* player = nullptr;
    // Script functions whose system this build lacks that have said so in this context already:
    // such a function may run every frame, and one line per game is enough.
    std::set<std::string, std::less<>> reportedMissingSystems;

private:
    std::shared_ptr<PlayerSystems> systems_;
    std::shared_ptr<const PlayerSystemTable> table_;
    platform::AppFolders folders_;
};

}  // namespace larch
