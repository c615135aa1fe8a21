// The captcha text made into a picture: the server's data-URL prefix dropped after the blanks
// and line breaks go, foreign characters skipped, and text that is no picture giving none.
#include "sdk/gx/core/captcha_image.h"

#include "platform/foundation/base64.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bundlePng() {
    std::ifstream in(std::string(LARCH_GX_BUNDLE_DIR) + "/gifts/time_btn_normal@2x.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kPrefix = "data:image/png;base64,";  // 22 characters

TEST(CaptchaImage, TheTextDecodesToThePictureInEveryFormTheServerSends) {
    const auto png = bundlePng();
    ASSERT_GT(png.size(), 100u);
    const std::string plain = platform::base64Encode(png);
    const std::string lines = platform::base64EncodeLines(png);
    ASSERT_NE(lines.find('\n'), std::string::npos);
    std::string crlf;
    for (char c : lines) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    std::string foreign = plain;
    foreign.insert(40, "*!~ 验证");

    struct Case {
        const char* name;
        std::string text;
        bool picture;
    };
    const std::vector<Case> cases{
        {"prefix and Base64", kPrefix + plain, true},
        {"leading and trailing blanks", "  \n\t" + std::string(kPrefix) + plain + " \n", true},
        {"line breaks inside", kPrefix + lines, true},
        {"CR LF inside", kPrefix + crlf, true},
        // The 22 characters go after the breaks, so a break inside the prefix does not shift it.
        {"a break inside the prefix", "data:image/\r\npng;base64," + plain, true},
        {"foreign characters", kPrefix + foreign, true},
        {"no prefix: the first 22 characters of the picture go", plain, false},
        {"text that is no picture", std::string(kPrefix) + platform::base64Encode(std::string(300, 'x')), false},
        {"not Base64 at all", std::string(kPrefix) + "!!!!", false},
        {"only the prefix", kPrefix, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = gx::captchaImage(c.text);
        EXPECT_EQ(image != nullptr, c.picture);
        if (image) {
            EXPECT_GT(image->pixelWidth(), 0);
            EXPECT_GT(image->pixelHeight(), 0);
        }
    }
}

TEST(CaptchaImage, TheBase64PartDropsTwentyTwoCharactersNotBytes) {
    EXPECT_EQ(gx::captchaBase64Text(std::string(kPrefix) + "QUJD"), "QUJD");
    EXPECT_EQ(gx::captchaBase64Text(" \r\n" + std::string(kPrefix) + "QU\r\nJD \n"), "QUJD");
    // Twenty-two characters, some of them three bytes long.
    EXPECT_EQ(gx::captchaBase64Text("验证码图:image/png;base64,QUJD"), "QUJD");
    EXPECT_EQ(gx::captchaBase64Text("short"), "");
}

TEST(CaptchaImage, APictureOverTheCapsIsRefusedBeforeDecoding) {
    // A PNG header that declares 5000 x 10 pixels: over the side cap.
    std::vector<std::uint8_t> png = bundlePng();
    ASSERT_GE(png.size(), 24u);
    const std::uint32_t width = 5000;
    png[16] = static_cast<std::uint8_t>(width >> 24), png[17] = static_cast<std::uint8_t>(width >> 16);
    png[18] = static_cast<std::uint8_t>(width >> 8), png[19] = static_cast<std::uint8_t>(width);
    EXPECT_EQ(gx::captchaImage(kPrefix + platform::base64Encode(png)), nullptr);
}

}  // namespace
