// The mini-game adapter as the player runs it in runtime mode 1: a game's package started with
// the host channel answered by a test host on the external interface that records what it is sent.
#pragma once

#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"
#include "tests/engine/core/ios/larch_native_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {

using Lines = std::vector<std::string>;

class WaCoreTest : public LarchNativeFixture {
protected:
    // Starts the package of these files in mode 1, with an optional plugin script; the host
    // records every channel message it is sent.
    // Ends the game and forgets its options and archives, so the next start begins afresh.
    void stopMiniGame() {
        facade->destroy();
        facade.reset();
        loop.runUntilIdle();
        Options::clear();
        FileSystem::unloadArchives();
        FileSystem::reset();
    }

    void startMiniGame(const std::vector<ZipEntry>& files, const std::string& plugin = {}, bool batching = false) {
        const std::string game = root + "/game.zip";
        writeTestZip(game, files);
        makeFacade();
        facade->config().setEnableGLBatch(batching);
        if (!plugin.empty()) {
            const std::string path = root + "/plugin.zip";
            writeTestZip(path, {{"plugin.js", plugin}});
            facade->setOption("wx.pluginPath", path);
        }
        for (const char* name : {"RTObjCreate", "RTObjMsg", "RTObjDestroy", "RTGlobalCallback", "exitRuntime"}) {
            facade->setExternalInterface(name, [this, name = std::string(name)](const std::string& value) {
                hostSeen.push_back(name + " " + value);
            });
        }
        harnessSeesHostObject = false;
        PlayerFixture::startGame(1, game);
    }

    // The host's message to the script, delivered at the next completion pump.
    void hostSends(const std::string& name, const std::string& value) {
        facade->callExternalInterface(name, value);
        runFrames(1);
        loop.runUntilIdle();
    }

    Lines takeHost() { return std::exchange(hostSeen, {}); }

    Lines hostSeen;
};

}  // namespace larch::playertest
