// Seed inputs of the fuzz targets, made in code: pictures from the encoders and by hand, ZIP
// packages from minizip's writer, and short texts. They start libFuzzer's corpus and feed the
// replay test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larch::fuzz {

struct FuzzSeed {
    std::string name;
    std::vector<uint8_t> bytes;
    // Whether the target's parser takes the seed as well formed.
    bool accepted = true;
};

inline constexpr const char* kFuzzTargetNames[] = {"image_decode", "data_url",   "zip_package",     "fs_path",
                                                   "text_decoding", "url",       "base64",          "text_utils",
                                                   "request_headers", "game_json",
                                                   "glbatch", "update_stream", "render_commands",
                                                   "html_page", "scene_render", "web_page_text", "remote_image",
                                                   "account_reply", "account_form_reply", "mall_replies",
                                                   "captcha_image",
                                                   "url_return", "app_messages", "websocket_frames"};

// The seeds of a target by its name; none for an unknown name.
std::vector<FuzzSeed> fuzzSeeds(std::string_view target);

}  // namespace larch::fuzz
