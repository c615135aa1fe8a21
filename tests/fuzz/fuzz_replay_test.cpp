// Replays every fuzz target over its seeds and over cut and bit-flipped copies of them, so the
// normal and sanitizer test runs keep the targets building and their properties holding.
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace larch::fuzz {
namespace {

struct ReplayTarget {
    const char* name;
    bool (*run)(const uint8_t* data, size_t size);
    // Its rows run in the program without the leak pass at exit (see CMakeLists.txt).
    bool drawsWithGL = false;
};

constexpr ReplayTarget kReplayTargets[] = {
    {"image_decode", fuzzImageDecode},       {"data_url", fuzzDataUrl},   {"zip_package", fuzzZipPackage},
    {"fs_path", fuzzFsPath},                 {"text_decoding", fuzzTextDecoding},
    {"url", fuzzUrl},                        {"base64", fuzzBase64},      {"text_utils", fuzzTextUtils},
    {"request_headers", fuzzRequestHeaders}, {"game_json", fuzzGameJson},
    {"glbatch", fuzzGLBatch, true},
    {"update_stream", fuzzUpdateStream},
    {"render_commands", fuzzRenderCommands, true},
    {"html_page", fuzzHtmlPage},
    {"scene_render", fuzzSceneRender, true},
    {"web_page_text", fuzzWebPageText},
    {"remote_image", fuzzRemoteImage},
    {"account_reply", fuzzAccountReply},
    {"account_form_reply", fuzzAccountFormReply},
    {"mall_replies", fuzzMallReplies},
    {"captcha_image", fuzzCaptchaImage},
    {"url_return", fuzzUrlReturn},
    {"app_messages", fuzzAppMessages},
    {"websocket_frames", fuzzWebSocketFrames},
};

#ifdef LARCH_FUZZ_REPLAY_GL_ROWS
constexpr bool kGLProgram = true;
#else
constexpr bool kGLProgram = false;
#endif

// This program's rows: the GL ones or the others.
std::vector<ReplayTarget> replayRows() {
    std::vector<ReplayTarget> rows;
    for (const ReplayTarget& target : kReplayTargets)
        if (target.drawsWithGL == kGLProgram) rows.push_back(target);
    return rows;
}

// Names the parameter in test listings.
void PrintTo(const ReplayTarget& target, std::ostream* out) { *out << target.name; }

std::vector<std::string> gReplayBroken;

void replayRecordBroken(const char* what) { gReplayBroken.emplace_back(what); }

bool replayRun(const ReplayTarget& target, const std::vector<uint8_t>& bytes) {
    return target.run(bytes.data(), bytes.size());
}

// Copies cut at a few lengths and copies with 1 to 8 bits flipped at random places (fixed seed).
std::vector<std::vector<uint8_t>> replayMalformed(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> out;
    for (size_t length : {size_t{0}, size_t{1}, bytes.size() / 4, bytes.size() / 2, bytes.size() - 1})
        if (length < bytes.size()) out.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    if (bytes.empty()) return out;
    std::mt19937 random(static_cast<uint32_t>(bytes.size()));
    for (int copy = 0; copy < 12; ++copy) {
        std::vector<uint8_t> flipped = bytes;
        const int flips = 1 + copy % 8;
        for (int i = 0; i < flips; ++i) {
            const size_t at = random() % flipped.size();
            flipped[at] = static_cast<uint8_t>(flipped[at] ^ (1u << (random() % 8)));
        }
        out.push_back(std::move(flipped));
    }
    return out;
}

class FuzzReplayTest : public ::testing::TestWithParam<ReplayTarget> {
protected:
    void SetUp() override {
        gReplayBroken.clear();
        setRequireHandler(replayRecordBroken);
    }
    void TearDown() override { setRequireHandler(nullptr); }
};

TEST_P(FuzzReplayTest, SeedsParseAsExpectedAndKeepTheProperties) {
    const ReplayTarget& target = GetParam();
    const std::vector<FuzzSeed> seeds = fuzzSeeds(target.name);
    ASSERT_FALSE(seeds.empty());
    for (const FuzzSeed& seed : seeds) {
        EXPECT_EQ(seed.accepted, replayRun(target, seed.bytes)) << "seed " << seed.name;
        EXPECT_TRUE(gReplayBroken.empty()) << "seed " << seed.name << ": " << gReplayBroken.front();
        gReplayBroken.clear();
    }
}

TEST_P(FuzzReplayTest, MalformedCopiesKeepTheProperties) {
    const ReplayTarget& target = GetParam();
    for (const FuzzSeed& seed : fuzzSeeds(target.name)) {
        for (const std::vector<uint8_t>& bytes : replayMalformed(seed.bytes)) {
            replayRun(target, bytes);
            EXPECT_TRUE(gReplayBroken.empty()) << "copy of seed " << seed.name << ": " << gReplayBroken.front();
            gReplayBroken.clear();
        }
    }
}

// The checks of the table and seeds run once, in the program without GL rows.
#ifndef LARCH_FUZZ_REPLAY_GL_ROWS
TEST(FuzzReplaySeedsTest, EveryTargetHasSeedsAndEveryNameATarget) {
    ASSERT_EQ(std::size(kFuzzTargetNames), std::size(kReplayTargets));
    for (size_t i = 0; i < std::size(kReplayTargets); ++i) {
        EXPECT_STREQ(kFuzzTargetNames[i], kReplayTargets[i].name);
        EXPECT_FALSE(fuzzSeeds(kFuzzTargetNames[i]).empty()) << kFuzzTargetNames[i];
    }
    EXPECT_TRUE(fuzzSeeds("no-such-target").empty());
}

TEST(FuzzReplaySeedsTest, PicturesDeclaringHugeSizesArePassedOver) {
    // A 36-byte GIF whose screen is 17737 x 17486 pixels, and a PNG header of 65536 x 65536.
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 'I', 'E', 'N', 'D', 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0, 1, 0, 0, 0, 1, 0, 0, 8, 6, 0, 0, 0};
    EXPECT_TRUE(declaresHugePicture(gif));
    EXPECT_TRUE(declaresHugePicture(png));
    png[17] = png[21] = 0;  // 256 x 256
    png[18] = png[22] = 1;
    EXPECT_FALSE(declaresHugePicture(png));
    for (const FuzzSeed& seed : fuzzSeeds("image_decode")) {
        if (!seed.bytes.empty()) {
            EXPECT_FALSE(declaresHugePicture(std::span(seed.bytes).subspan(1))) << seed.name;
        }
    }
}

// The image target no longer passes such pictures over: they reach the engine's own limit, which
// refuses them from the header in every decoding mode.
TEST(FuzzReplaySeedsTest, TheImageTargetLeavesHugeDeclaredSizesToTheEngineLimit) {
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 'I', 'E', 'N', 'D', 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 1, 0, 0, 0, 1, 0, 0, 8, 6, 0, 0, 0, 0x6C, 0x84, 0x30, 0xE3};
    for (const auto* picture : {&gif, &png}) {
        for (const uint8_t control : {0x00, 0x01, 0x3E, 0x42, 0xC2}) {
            std::vector<uint8_t> input{control};
            input.insert(input.end(), picture->begin(), picture->end());
            EXPECT_FALSE(fuzzImageDecode(input.data(), input.size())) << "control " << int{control};
        }
    }
}

#endif

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(replayRows()),
                         [](const ::testing::TestParamInfo<ReplayTarget>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larch::fuzz
