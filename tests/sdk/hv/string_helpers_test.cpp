// The string and device helpers: tables of texts and their answers.
#include "sdk/hv/core/string_helpers.h"

#include "platform/foundation/md5.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hv {
namespace {

using namespace std::string_literals;

// Runs the string and device helpers over tables of inputs with their expected answers. Helpers
// that depend on the time receive a WallClock tied to a manually driven RunLoop, so their results
// are fixed and move only when the test advances the loop. The signed query and the bundle paths
// need stored state or files, which those tests create in a temporary folder.
TEST(StringHelpersTest, IsNumberTakesDigitsAndPointsOnly) {
    struct Case {
        std::optional<std::string> text;
        bool expected;
    };
    // Looks only at which characters occur, not at whether they form a number: "1.2.3" and a lone
    // point pass. Signs, exponents, blanks and the full-width digit are refused, as are empty and
    // nil.
    for (const Case& c : {Case{"6.00", true}, Case{"1.2.3", true}, Case{".", true}, Case{"0", true},
                          Case{"-1", false}, Case{"1e3", false}, Case{"", false}, Case{std::nullopt, false},
                          Case{" 1", false}, Case{"１", false}})
        EXPECT_EQ(isNumber(c.text), c.expected) << c.text.value_or("nil");
}

TEST(StringHelpersTest, OrderNumbersAndTimestampsFollowTheWallClock) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    const platform::WallClock at = platform::WallClock::following(loop, 1600000000.0);
    // Remainder 7, from a plain draw and from one that wraps past 2^32.
    EXPECT_EQ(getOrderNumber(at, 9007), "16000000000007");
    EXPECT_EQ(getOrderNumber(at, 4294966303u), "16000000000007");
    // The order number is the time in milliseconds, 1600000000000, followed by an unpadded
    // remainder. The three results fit adding 1000 to the draw in 32 bits and keeping the
    // remainder of 10000: 0 gives 1000, 9007 gives 10007 and so 7, and 4294966303 wraps to 7.
    EXPECT_EQ(getOrderNumber(at, 0), "16000000000001000");
    EXPECT_EQ(getNowTimeTimestamp(at), "1600000000");
    // Timestamps round to the nearest second: .6 goes up and .4 goes down.
    EXPECT_EQ(getNowTimeTimestamp(platform::WallClock::following(loop, 1600000000.6)), "1600000001");
    EXPECT_EQ(getNowTimeTimestamp(platform::WallClock::following(loop, 1600000000.4)), "1600000000");
    // The clock follows the loop, so it now stands at 1600000002.7, which rounds to 1600000003 in
    // the timestamp but keeps its 700 milliseconds in the order number.
    loop.advance(2.7);
    EXPECT_EQ(getNowTimeTimestamp(at), "1600000003");
    const std::string drawn = getOrderNumber(at);
    EXPECT_TRUE(drawn.starts_with("1600000002700")) << drawn;
    // Without a given draw the ending varies, so only its length can be checked: 13 digits of time
    // and at most 4 more.
    EXPECT_LE(drawn.size(), 17u);
    loop.shutdown();
}

TEST(StringHelpersTest, TelephoneAndUrlPatterns) {
    struct Case {
        const char* text;
        bool phone;
    };
    // Mobile numbers need 11 digits and a listed prefix: 138 passes, 154 and 184 do not. Landlines
    // pass with an area code and 7 or 8 digits, such as 021 and 5551234. A country code or a
    // trailing letter is refused because the whole text must match.
    for (const Case& c : {Case{"13812345678", true}, Case{"15012345678", true}, Case{"15412345678", false},
                          Case{"13412345678", true}, Case{"18212345678", true}, Case{"18412345678", false},
                          Case{"1381234567", false}, Case{"138123456789", false}, Case{"01012345678", true},
                          Case{"0215551234", true}, Case{"075512345678", true}, Case{"02612345", false},
                          Case{"+8613812345678", false}, Case{"1381234567a", false}, Case{"", false}})
        EXPECT_EQ(isTelephone(c.text), c.phone) << c.text;
    struct UrlCase {
        const char* text;
        bool url;
    };
    for (const UrlCase& c : {UrlCase{"http://a.example/x?y=1", true}, UrlCase{"holvet://rw", true},
                             UrlCase{"abc://", true}, UrlCase{"http:// x", false}, UrlCase{"http://a b", false},
                             UrlCase{"h2://x", false}, UrlCase{"://x", false}, UrlCase{"http:/x", false},
                             UrlCase{"http://x\n", false}, UrlCase{"http://例子.中国", true}})
        EXPECT_EQ(isURL(c.text), c.url) << c.text;
}

TEST(StringHelpersTest, EmailAndPasswordChecks) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Two points in a row are refused in a plain local part but allowed inside quotes. A bracketed
    // address has its numbers checked, so 300 is too large.
    for (const Case& c : {Case{"Player@Example.COM", true}, Case{"a.b+c@x-y.cn", true}, Case{"\"q..u\"@x.cn", true},
                          Case{"a@[127.0.0.1]", true}, Case{"a@[300.0.0.1]", false}, Case{"a..b@x.cn", false},
                          Case{"a@-x.cn", false}, Case{"a@x", false}, Case{"@x.cn", false}, Case{"a b@x.cn", false}})
        EXPECT_EQ(isEmail(c.text), c.expected) << c.text;
    // The form is right; it is refused for its length.
    EXPECT_FALSE(isEmail(std::string(400, 'a') + "@x.cn"));
    // True means that the text has a letter, a digit and 6 to 20 characters. The accepted long
    // case has exactly 20 and the refused one 21; blanks are allowed, a line break is not.
    for (const Case& c : {Case{"abc123", true}, Case{"abc12", false}, Case{"123456", false}, Case{"abcdef", false},
                          Case{"a1234567890123456789", true}, Case{"a12345678901234567890", false},
                          Case{"密码abc123", true}, Case{"abc\n123", false}, Case{"ab c 1", true}})
        EXPECT_EQ(isWeakPswd(c.text), c.expected) << c.text;
}

TEST(StringHelpersTest, DigestsEscapingAndTrimming) {
    EXPECT_EQ(md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Hashing stops at the first zero byte, so this equals the digest of "abc", and a text that
    // starts with one equals the empty digest. The s suffix keeps the zero inside the literal.
    EXPECT_EQ(md5String("abc\0def"s), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5String("\0abc"s), "d41d8cd98f00b204e9800998ecf8427e");
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(stringFromBytes(bytes, 4), "000fa0ff");
    EXPECT_EQ(stringFromBytes(bytes, 2), "000f");
    EXPECT_EQ(stringFromBytes(bytes, 0), "");
    // The count is held between zero and the size of the array: -3 gives nothing and 99 gives the
    // four bytes there are.
    EXPECT_EQ(stringFromBytes(bytes, -3), "");
    EXPECT_EQ(stringFromBytes(bytes, 99), "000fa0ff");
    EXPECT_EQ(urlEncodedString("a-b._c~d e/f"), "a-b._c%7Ed%20e%2Ff");
    // The character is escaped by its GBK bytes, not its UTF-8 bytes, which would give %E4%B8%AD.
    // Text that is not valid UTF-8 has no result.
    EXPECT_EQ(urlEncodedString("中"), "%D6%D0");
    EXPECT_FALSE(urlEncodedString("\xff"));
    // Only blanks and tabs are trimmed, so trimming from the right stops at the line break, which
    // stays together with the blank before it. The next helper removes line breaks too.
    EXPECT_EQ(trimmedWhitespaceString(" \t a b \n\t "), "a b \n");
    EXPECT_EQ(trimmedWhitespaceAndNewlineString(" \t a b \n\t "), "a b");
    EXPECT_TRUE(isEmptyOrWhitespace(" \t"));
    EXPECT_TRUE(isEmptyOrWhitespace(""));
    EXPECT_FALSE(isEmptyOrWhitespace(" \n"));
    // The signature covers user name, app key and login time in this order; a change to any of
    // them, as with the time 8 below, no longer matches.
    const std::string sign = platform::md5Hex("username=u&appkey=k&logintime=9");
    EXPECT_TRUE(isSignWithUserName(sign, "u", "k", "9"));
    EXPECT_FALSE(isSignWithUserName(sign, "u", "k", "8"));
}

TEST(StringHelpersTest, MachineNames) {
    // Several machine identifiers can share one name, and an identifier without an entry, such as
    // "iPhone8,1" or the empty text, comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,3", "iPhone 4"},      {"iPhone4,1", "iPhone 4S"}, {"iPhone5,2", "iPhone 5"},
        {"iPhone5,4", "iPhone 5C"},     {"iPhone6,2", "iPhone 5S"}, {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},      {"x86_64", "Simulator"},    {"i386", "Simulator"},
        {"iPhone8,1", "iPhone8,1"},     {"aarch64", "aarch64"},     {"", ""},
    };
    for (const auto& [machine, name] : cases) EXPECT_EQ(deviceModelName(machine), name) << machine;
    EXPECT_FALSE(devicePlatform().empty());
}

TEST(StringHelpersTest, SignedQueryEscapesValuesAndSignsTheRawOnes) {
    larch::testing::TempFolder folder("hv-sign");
    platform::UserDefaults defaults(folder.file("prefs"), "standard");
    platform::SecretStore secrets(folder.file("secrets"));
    ShareVale vale({folder.file("bundle"), &defaults, &secrets, "13.0"});
    // The values contain characters that have a meaning in a query, so a missing escape would
    // alter the result.
    vale.setUserName("玩家 a&b=c");
    vale.setGameID("g/1");
    vale.setSid("s+1");
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    const std::string query =
        getWebViewURLArgument(vale, "t3st#Key%", platform::WallClock::following(loop, 1600000000.4));
    // The signature is made over the unescaped values, while the query carries the escaped ones.
    // The two must not be swapped, and the time in both is the same rounded second.
    const std::string sign = platform::md5Hex("username=玩家 a&b=c&appkey=t3st#Key%&logintime=1600000000");
    // The user name is escaped by its UTF-8 bytes here, unlike in urlEncodedString. The game ID
    // appears twice, as gid and as gameid.
    EXPECT_EQ(query, "?gid=g%2F1&gameid=g%2F1&sid=s%2B1&username=%E7%8E%A9%E5%AE%B6%20a%26b%3Dc"
                     "&logintime=1600000000&sign=" + sign + "&device=ios");
    loop.shutdown();
}

TEST(StringHelpersTest, ResourceBundlePaths) {
    larch::testing::TempFolder folder("hv-bundle");
    const std::string bundle = folder.file("main");
    std::filesystem::create_directories(bundle);
    // Without a resource bundle the main bundle's own path is returned, and an image keeps its
    // plain name.
    EXPECT_EQ(getBundlePath(bundle), bundle);
    EXPECT_EQ(getImagePath("hv_noPic.png", bundle), "hv_noPic.png");
    std::filesystem::create_directories(bundle + "/DOZUV.bundle");
    EXPECT_EQ(getBundlePath(bundle), bundle);  // empty: not used
    // The two helpers have different conditions: getImagePath adds the prefix as soon as the
    // folder exists, while getBundlePath switches to it only once it contains something.
    EXPECT_EQ(getImagePath("hv_noPic.png", bundle), "DOZUV.bundle/hv_noPic.png");
    std::ofstream(bundle + "/DOZUV.bundle/hv_noPic.png") << "x";
    EXPECT_EQ(getBundlePath(bundle), bundle + "/DOZUV.bundle");
}

}  // namespace
}  // namespace hv
