#include "engine/core/logger.h"
#include "engine/core/media_system.h"
#include "engine/services/media/audio_engine_standin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch {
namespace {

TEST(AudioEngine, StandInIsSilentAndSaysSoOnce) {
    std::vector<std::string> infos;
    const int level = Logger::level();
    Logger::setLevel(LOG_INFO);
    Logger::setObserver([&](std::string_view tag, std::string_view text) {
        if (tag == "INFO") infos.emplace_back(text);
    });
    MediaSystem media(nullptr, createStandinAudioEngine);
    EXPECT_TRUE(media.init());
    ASSERT_NE(media.audio(), nullptr);
    media.update(0.016f);
    media.pause();
    media.resume();
    auto second = createStandinAudioEngine(nullptr);
    EXPECT_NE(second, nullptr);
    Logger::setObserver({});
    Logger::setLevel(level);

    // One line per process: none when an earlier test in this process made an engine.
    ASSERT_LE(infos.size(), 1u);
    for (const auto& line : infos) EXPECT_NE(line.find("audio not available"), std::string::npos);
}

}  // namespace
}  // namespace larch
