// Text input elements of the page's markup and of createElement as a page reads them, and the
// events typing then leaving them raises, run in a real engine.
#include "tests/engine/scripts/web_adapter_fixture.h"

#include <string>

namespace larch::testing {
namespace {

using WebInputElementsTest = WebAdapterFixture;

// The text-input service with nothing on screen: typing comes through its notify.
constexpr const char* kSilentTextInput =
    "larch_native.textInput = { show: function () {}, hide: function () {}, setText: function () {},"
    "  setBound: function () {} };";

TEST_F(WebInputElementsTest, MarkupInputsReadTheirValueAndType) {
    startAdapter("<body><input id=\"plain\"><input id=\"given\" type=\"PASSWORD\" value=\"abc\">"
                 "<textarea id=\"area\"></textarea></body>",
                 kSilentTextInput);
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"var p = document.getElementById('plain'); JSON.stringify([p.value, p.type])", "[\"\",\"text\"]"},
        {"var g = document.getElementById('given'); JSON.stringify([g.value, g.type])", "[\"abc\",\"password\"]"},
        {"JSON.stringify(document.getElementById('area').value)", "\"\""},
        {"var made = document.createElement('input'); JSON.stringify([made.value, made.type])", "[\"\",\"text\"]"},
        {"var q = document.getElementById('plain'); q.value = 'set'; q.type = 'tel'; q.value + ' ' + q.type",
         "set tel"},
    };
    for (const auto& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
}

// "change" comes before "blur" when typing changed the value since the focus; not when nothing
// was typed, nor when the typing came back to the value the box had.
TEST_F(WebInputElementsTest, TypingThenLeavingRaisesChangeBeforeBlur) {
    startAdapter("<body><input id=\"a\" value=\"x\"><textarea id=\"t\"></textarea></body>", kSilentTextInput);
    eval("var seen = [];"
         "['a', 't'].forEach(function (id) { var e = document.getElementById(id);"
         "  ['change', 'blur'].forEach(function (type) {"
         "    e.addEventListener(type, function (ev) { seen.push(id + ' ' + ev.type + ' ' + e.value); }); }); });"
         "document.body.addEventListener('change', function (ev) { seen.push('body heard ' + ev.target.id); });");
    const struct {
        const char* id;
        const char* typed;  // null: nothing typed
        const char* expected;
    } cases[] = {
        {"a", "xy", "a change xy|body heard a|a blur xy"},
        {"a", nullptr, "a blur xy"},
        {"a", "xy", "a blur xy"},
        {"t", "line\\nnext", "t change line\nnext|body heard t|t blur line\nnext"},
    };
    for (const auto& c : cases) {
        std::string script = std::string("seen = []; var el = document.getElementById('") + c.id + "'); el.focus();";
        if (c.typed) script += std::string("larch_native.textInput.notify(1, '") + c.typed + "');";
        script += "el.blur(); seen.join('|')";
        EXPECT_EQ(evalString(script), c.expected) << c.id << " " << (c.typed ? c.typed : "(nothing typed)");
    }
}

}  // namespace
}  // namespace larch::testing
