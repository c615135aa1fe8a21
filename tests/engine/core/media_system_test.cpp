#include "engine/core/media_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch {
namespace {

struct MediaEngineLog {
    std::vector<std::string> calls;
    int created = 0;
};

class MediaRecordingAudioEngine : public AudioEngine {
public:
    explicit MediaRecordingAudioEngine(MediaEngineLog& log) : log_(log) {}
    ~MediaRecordingAudioEngine() override { log_.calls.push_back("destroyed"); }
    void suspend() override { log_.calls.push_back("suspend"); }
    void resume() override { log_.calls.push_back("resume"); }
    void update(float dt) override { log_.calls.push_back("update " + std::to_string(dt)); }

private:
    MediaEngineLog& log_;
};

TEST(MediaSystem, CreatesOneEngineAndForwardsEveryCall) {
    MediaEngineLog log;
    auto* context = reinterpret_cast<NativeContext*>(0x1000);
    NativeContext* seen = nullptr;
    {
        MediaSystem media(context, [&](NativeContext* c) -> std::unique_ptr<AudioEngine> {
            seen = c;
            ++log.created;
            return std::make_unique<MediaRecordingAudioEngine>(log);
        });
        EXPECT_EQ(media.audio(), nullptr);
        media.update(0.5f);  // nothing before init
        EXPECT_TRUE(media.init());
        EXPECT_TRUE(media.init());
        EXPECT_EQ(log.created, 1);
        EXPECT_EQ(seen, context);
        media.update(0.25f);
        media.pause();
        media.resume();
    }
    const std::vector<std::string> expected = {"update 0.250000", "suspend", "resume", "destroyed"};
    EXPECT_EQ(log.calls, expected);
}

TEST(MediaSystem, WithoutAnEngineEveryCallIsANoOp) {
    MediaSystem media(nullptr, [](NativeContext*) { return std::unique_ptr<AudioEngine>(); });
    EXPECT_FALSE(media.init());
    media.update(1.0f);
    media.pause();
    media.resume();
    MediaSystem noFactory(nullptr, {});
    EXPECT_FALSE(noFactory.init());
}

}  // namespace
}  // namespace larch
