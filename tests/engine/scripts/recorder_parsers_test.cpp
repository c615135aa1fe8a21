// The colour parser, the font parser, the lineWidth rules and the UTF-8 length, as tables.
#include "tests/engine/scripts/recorder_test_support.h"
#include "tests/support/script_fixture.h"

#include <cstdint>
#include <string>

namespace larch::recordertest {
namespace {

class RecorderParsersTest : public testing::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        eval(moduleLoader({"shared/oop", "shared/utf8", "shared/color_parser", "shared/css_units", "web/css_calc", "shared/font_parser", "web/dom_exception", "web/image_data", "web/canvas_pattern", "web/canvas_2d"}));
        eval("var logs = [];"
             "console = { error: function (t) { logs.push('E:' + t); }, warn: function (t) { logs.push('W:' + t); } };"
             "var colours = requireModule('shared/color_parser'), fonts = requireModule('shared/font_parser');");
    }
    // The colour as 8 hex digits, then what was logged.
    std::string colour(const std::string& value) {
        return evalString("logs = []; ('0000000' + colours.parse(" + value + ").toString(16)).slice(-8) + "
                          "(logs.length ? ' ' + logs.join(' | ') : '')");
    }
};

TEST_F(RecorderParsersTest, ColourTexts) {
    struct Row {
        const char* value;
        const char* expected;
    };
    const Row rows[] = {
        {"'#f00'", "ff0000ff"},
        {"'#F0a'", "ff00aaff"},
        {"'#1234'", "11223344"},
        {"'#a1b2c3'", "a1b2c3ff"},
        {"'#a1b2c3d4'", "a1b2c3d4"},
        {"'#12345'", "ffffffff W:parseColorString failed: (#12345)"},
        {"'#ggg'", "ffffffff W:parseColorString failed: (#ggg)"},
        {"'rgb(255,0,0)'", "ff0000ff"},
        {"'RGB( 300, -5 , 12.7 )'", "ff000dff"},
        {"'rgba(0,0,0,0.5)'", "00000080"},
        // Each channel rounded to its byte, as a browser's.
        {"'rgba(0,0,255,0.3)'", "0000ff4d"},
        {"'rgba(0,0,255,0.1)'", "0000ff1a"},
        {"'rgba(0,0,255,0.002)'", "0000ff01"},
        {"'rgb(10.5,20.4,30.6)'", "0b141fff"},
        {"'hsl(120,50%,50%)'", "40bf40ff"},
        {"'rgba(10,20,30,7)'", "0a141eff"},
        {"'hsl(120,100%,50%)'", "00ff00ff"},
        {"'hsl(240, 100%, 25%)'", "000080ff"},
        {"'hsla(0,100%,50%,0.5)'", "ff000080"},
        {"'hsl(0,0%,100%)'", "ffffffff"},
        {"'hsl(120,100,50%)'", "ffffffff W:parseColorString failed: (hsl(120,100,50%))"},
        {"'red'", "ff0000ff"},
        // Every CSS name, in any letter case, as a browser paints it.
        {"'Red'", "ff0000ff"},
        {"'WHITE'", "ffffffff"},
        {"'pink'", "ffc0cbff"},
        {"'grey'", "808080ff"},
        {"'gold'", "ffd700ff"},
        {"'cornflowerblue'", "6495edff"},
        {"'lightgreen'", "90ee90ff"},
        {"'rebeccapurple'", "663399ff"},
        {"'transparent'", "00000000"},
        {"' blue '", "0000ffff"},
        {"'reddish'", "ffffffff W:parseColorString failed: (reddish)"},
        // The forms of today: blanks between the items, the alpha after a slash, percentages, units.
        {"'rgb(0 255 0)'", "00ff00ff"},
        {"'rgb(0 0 255)'", "0000ffff"},
        {"'rgb(255 0 0 / 0.5)'", "ff000080"},
        {"'rgb(255 0 0 / 50%)'", "ff000080"},
        {"'rgb(100%,0%,0%)'", "ff0000ff"},
        {"'rgb(50% 0% 0%)'", "800000ff"},
        {"'rgba(0,0,255,50%)'", "0000ff80"},
        {"'rgb(1,2,3,0.5)'", "01020380"},
        {"'rgba(1,2,3)'", "010203ff"},
        {"'hsl(120deg,100%,50%)'", "00ff00ff"},
        {"'hsl(120 100% 50%)'", "00ff00ff"},
        {"'hsl(120 100 50)'", "00ff00ff"},
        {"'hsl(1turn 100% 50%)'", "ff0000ff"},
        {"'hsl(133.3333grad 100% 50%)'", "00ff00ff"},
        {"'hsl(480, 100%, 50%)'", "00ff00ff"},
        {"'hsl(-120deg 100% 50% / 0.5)'", "0000ff80"},
        {"new String('#00f')", "0000ffff"},
        // Functions of a shape a browser refuses: too few or many items, an empty one, the two
        // forms mixed, a legacy rgb() mixing numbers and percentages, text after the bracket.
        {"'rgb(1,2)'", "ffffffff W:parseColorString failed: (rgb(1,2))"},
        {"'rgb()'", "ffffffff W:parseColorString failed: (rgb())"},
        {"'rgba(1,2,3,4,5)'", "ffffffff W:parseColorString failed: (rgba(1,2,3,4,5))"},
        {"'rgb(1,2,3,)'", "ffffffff W:parseColorString failed: (rgb(1,2,3,))"},
        {"'rgb(1 2,3)'", "ffffffff W:parseColorString failed: (rgb(1 2,3))"},
        {"'rgb(1,2,3 / 0.5)'", "ffffffff W:parseColorString failed: (rgb(1,2,3 / 0.5))"},
        {"'rgb(10%,20,30)'", "ffffffff W:parseColorString failed: (rgb(10%,20,30))"},
        {"'rgb(1 2 3 4)'", "ffffffff W:parseColorString failed: (rgb(1 2 3 4))"},
        {"'rgb(1px,2,3)'", "ffffffff W:parseColorString failed: (rgb(1px,2,3))"},
        {"'rgb(1,2,3)x'", "ffffffff W:parseColorString failed: (rgb(1,2,3)x)"},
        {"'hsl(120,50%)'", "ffffffff W:parseColorString failed: (hsl(120,50%))"},
        {"'rgb (1,2,3)'", "ffffffff W:parseColorString failed: (rgb (1,2,3))"},
        // And the shapes it takes: mixed units in the blank form, none, an unclosed bracket.
        {"'rgb(10% 20 30)'", "1a141eff"},
        {"'rgb(1 2 3 / none)'", "01020300"},
        {"'hsl(none 50% 50%)'", "bf4040ff"},
        {"'rgb(1,2,3'", "010203ff"},
        {"'currentColor'", "000000ff"},
        {"255", "ffffffff W:parseColorString failed: (255)"},
        {"undefined", "ffffffff W:parseColorString failed: (undefined)"},
    };
    for (const Row& row : rows) EXPECT_EQ(colour(row.value), row.expected) << row.value;
}

TEST_F(RecorderParsersTest, NamesInAnyLetterCase) {
    const std::pair<const char*, uint32_t> names[] = {
        {"aqua", 0x00FFFFFF},   {"black", 0x000000FF}, {"blue", 0x0000FFFF},   {"fuchsia", 0xFF00FFFF},
        {"gray", 0x808080FF},   {"green", 0x008000FF}, {"lime", 0x00FF00FF},   {"maroon", 0x800000FF},
        {"navy", 0x000080FF},   {"olive", 0x808000FF}, {"orange", 0xFFA500FF}, {"purple", 0x800080FF},
        {"red", 0xFF0000FF},    {"silver", 0xC0C0C0FF}, {"teal", 0x008080FF},  {"white", 0xFFFFFFFF},
        {"yellow", 0xFFFF00FF},
    };
    for (const auto& [name, value] : names) {
        EXPECT_EQ(evalNumber(std::string("colours.parse('") + name + "')"), static_cast<double>(value)) << name;
        EXPECT_EQ(evalString("logs = []; colours.parse('" + std::string(name) + "'.toUpperCase()) + ' ' + logs.length"),
                  std::to_string(value) + " 0")
            << name;
    }
}

TEST_F(RecorderParsersTest, FontTexts) {
    struct Row {
        const char* text;
        const char* expected;  // size|family|bold|italic
    };
    const Row rows[] = {
        {"bold 24px Arial", "24|Arial|true|false"},
        {"24px", "24||false|false"},
        {"24px A, B", "24|A, B|false|false"},
        {"italic bold 12px Some Font", "12|Some Font|true|true"},
        {"Arial", "10||false|false"},
        // CSS quotes are taken off, as a browser takes them off, in lists too.
        {"20px \"Some Font\"", "20|Some Font|false|false"},
        {"20px \\'Some Font\\'", "20|Some Font|false|false"},
        {"bold 20px \\'A B\\', \"C\",  D   E ,sans-serif", "20|A B, C, D E, sans-serif|true|false"},
        {"20px \"Comma, Inside\", serif", "20|Comma, Inside, serif|false|false"},
        {"20px \"Unclosed", "20|Unclosed|false|false"},
        {"20px \"\"", "20||false|false"},
        // The face is the words before the size: weights from 550 are bold (the bold face is the
        // nearer there), and a family's name holding "bold" or "italic" changes nothing.
        {"501 20px Arial", "20|Arial|false|false"},
        {"549 20px Arial", "20|Arial|false|false"},
        {"550 20px Arial", "20|Arial|true|false"},
        {"599 20px Arial", "20|Arial|true|false"},
        {"600 20px Arial", "20|Arial|true|false"},
        {"900 20px Arial", "20|Arial|true|false"},
        {"500 20px Arial", "20|Arial|false|false"},
        {"20px \"Not bold\", Arial", "20|Not bold, Arial|false|false"},
        {"20px Arial, \"bolder\"", "20|Arial, bolder|false|false"},
        {"20px \"my italic font\", Arial", "20|my italic font, Arial|false|false"},
        {"italic 600 20px Arial", "20|Arial|true|true"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(evalString(std::string("var f = fonts.parse('") + row.text +
                             "'); [f.size, f.family, f.bold, f.italic].join('|')"),
                  row.expected)
            << row.text;
    }
}

// Sizes as a browser reads them back: math functions of the page's sizes (em and rem 10px, the
// window 500px wide), a negative result as 0 and sizes past 10000px as 10000px.
TEST_F(RecorderParsersTest, FontSizesInMathFunctionsAndPastTheLargest) {
    struct Row {
        const char* text;
        const char* expected;  // null: refused
    };
    const Row rows[] = {
        {"calc(2rem) Arial", "20px Arial"},
        {"calc(1em + 1rem) Arial", "20px Arial"},
        {"bold calc(1rem) serif", "bold 10px serif"},
        {"calc(50% + 1px) Arial", "6px Arial"},
        {"calc(10vw) Arial", "50px Arial"},
        {"calc(-5px) Arial", "0px Arial"},
        {"min(1rem, 30px) Arial", "10px Arial"},
        {"max(1rem, 30px) Arial", "30px Arial"},
        {"min(2em,1px,3px) Arial", "1px Arial"},
        {"clamp(5px, 1rem, 8px) Arial", "8px Arial"},
        {"calc(2px)/3 Arial", "2px Arial"},
        {"1e6px Arial", "10000px Arial"},
        {"calc(1e6px) Arial", "10000px Arial"},
        {"9999.5px Arial", "9999.5px Arial"},
        {"calc(10px+2px) Arial", nullptr},
        {"calc(1px Arial", nullptr},
        {"calc(2px)Arial", nullptr},
        {"min() Arial", nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(evalString(std::string("String(fonts.normalise('") + row.text +
                             "', { em: 10, rem: 10, width: 500, height: 600 }))"),
                  row.expected ? row.expected : "null")
            << row.text;
    }
}

TEST_F(RecorderParsersTest, FontTextsReachTheNativeSettersThroughTheMapping) {
    eval("var calls = [], state = { lastFamily: '' }, mapping = { Arial: 'fonts/arial.ttf' };"
         "var ctx = { nativeSetFontPath: function (p) { calls.push('path ' + p); },"
         "            nativeSetFontInfo: function (s, b, i) { calls.push('info ' + s + ' ' + b + ' ' + i); } };"
         "fonts.apply(ctx, 'bold 24px Arial', state, mapping); fonts.apply(ctx, '24px', state, mapping);"
         "fonts.apply(ctx, 'italic 30px Arial', state, mapping); fonts.apply(ctx, '8px Other', state, null);");
    EXPECT_EQ(evalString("calls.join(' / ')"),
              "path fonts/arial.ttf / info 24 true false / info 30 false true / path Other / info 8 false false");
}

// A quoted family finds its font file, and so does the first mapped family of a list; a generic
// family before it is always there, so the list is then given as it is.
TEST_F(RecorderParsersTest, QuotedFamiliesAndListsReachTheMapping) {
    eval("var calls = [], mapping = { 'Game Font': 'fonts/game.ttf' };"
         "var ctx = { nativeSetFontPath: function (p) { calls.push(p); }, nativeSetFontInfo: function () {} };"
         "['20px \\'Game Font\\'', '20px \"Game Font\", sans-serif', '20px Missing, \"Game Font\"',"
         " '20px serif, \"Game Font\"', '20px \"Other Font\", Arial'].forEach(function (text) {"
         "  fonts.apply(ctx, text, { lastFamily: '' }, mapping); });");
    EXPECT_EQ(evalString("calls.join(' / ')"),
              "fonts/game.ttf / fonts/game.ttf / fonts/game.ttf / serif, Game Font / Other Font, Arial");
}

TEST_F(RecorderParsersTest, LineWidthRules) {
    eval("var lineWidthOf = requireModule('web/canvas_2d').lineWidthOf;");
    const std::pair<const char*, const char*> rows[] = {
        {"'3'", "3"},   {"2.5", "2.5"}, {"[4, 9]", "4"},  {"-1", "null"},   {"0", "null"},    {"''", "null"},
        {"null", "null"}, {"undefined", "null"}, {"'x'", "null"}, {"true", "null"}, {"['-2']", "null"}, {"NaN", "null"},
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(evalString(std::string("String(lineWidthOf(") + value + "))"), expected) << value;
}

TEST_F(RecorderParsersTest, Utf8LengthStopsAtNulAndCountsSurrogates) {
    eval("var utf8 = requireModule('shared/utf8');");
    EXPECT_EQ(evalString("[utf8.length('ab'), utf8.length('\\u00e9'), utf8.length('\\u20ac'), "
                         "utf8.length('\\ud83d\\ude00'), utf8.length('\\ud83d'), utf8.length('\\ude00x'), "
                         "utf8.length('a\\u0000bc')].join()"),
              "2,2,3,4,3,4,1");
    // The bytes of a text (a Blob's text part) stop at the NUL too and carry none themselves.
    EXPECT_EQ(evalString("[utf8.bytes('a\\u00e9\\ud83d\\ude00'), utf8.bytes('x\\u0000y'), utf8.bytes('\\ud83d').length,"
                         " utf8.bytes('').length].map(function (b) {"
                         " return typeof b === 'number' ? b : Array.prototype.join.call(b, ' '); }).join('|')"),
              "97 195 169 240 159 152 128|120|3|0");
}

}  // namespace
}  // namespace larch::recordertest
