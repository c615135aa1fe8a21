// Text forms of reply values and masking of secrets in logged JSON and queries.
#include "platform/foundation/secret_masking.h"
#include "platform/foundation/value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using nlohmann::json;

TEST(ValueText, FormsOfEachKind) {
    const json reply = json::parse(R"({"s":"200","i":200,"neg":-3,"f":1.5,"whole":168.0,"exp":3.0e1,"negWhole":-2.0,"t":true,"n":null,
                                        "a":[1,"x"],"o":{"k":1},"empty":""})");
    struct Case {
        const char* key;
        const char* text;
    };
    // Whole floats lose their fraction: 168.0 gives "168" and 3.0e1 gives "30", while 1.5 stays. A
    // true gives "1". A JSON null gives "<null>" but a missing member "(null)", so the two can be
    // told apart in the text.
    const std::vector<Case> cases = {
        {"s", "200"}, {"i", "200"}, {"neg", "-3"}, {"f", "1.5"}, {"whole", "168"}, {"exp", "30"}, {"negWhole", "-2"},
        {"t", "1"}, {"n", "<null>"},
        {"a", "[1,\"x\"]"}, {"o", "{\"k\":1}"}, {"empty", ""}, {"missing", "(null)"},
    };
    for (const Case& c : cases) EXPECT_EQ(textOfMember(reply, c.key), c.text) << c.key;
    EXPECT_EQ(textOfValue(nullptr), "(null)");
    EXPECT_EQ(textOfMember(json::array({1}), "s"), "(null)") << "not an object";
}

TEST(SecretMasking, JsonAndQueriesLoseTheirSecretsAndKeepTheRest) {
    struct Case {
        const char* label;
        std::string input;
        std::string masked;
    };
    // The mask shows the length of the raw value: p%20q counts as 5 undecoded characters, and the
    // number 12345 as 5 digits. Names are compared decoded and without regard to case, but written
    // back as they came: pass%77ord, where %77 is w, keeps its escape. A name that ends in sign is
    // masked (design), one that merely starts with it is not (signal). JSON comes out with its
    // members sorted, as nlohmann::json keeps them.
    const std::vector<Case> cases = {
        {"json members at any depth",
         R"({"user":"a","password":"p","data":{"access_token":"t","list":[{"sign":"s","appKey":"k"}]}})",
         R"x({"data":{"access_token":"***(1)","list":[{"appKey":"***(1)","sign":"***(1)"}]},"password":"***(1)","user":"a"})x"},
        {"json text inside a json string", R"({"code":0,"data":"{\"id\":\"b\",\"inner\":\"{\\\"token\\\":\\\"t\\\"}\"}"})",
         R"x({"code":0,"data":"{\"id\":\"b\",\"inner\":\"{\\\"token\\\":\\\"***(1)\\\"}\"}"})x"},
        {"strings that only look like json stay", R"({"note":"{not json","list":"[1,2]"})", R"({"list":"[1,2]","note":"{not json"})"},
        {"json numbers are masked too", R"({"token":12345,"count":2})", R"x({"count":2,"token":"***(5)"})x"},
        {"url query", "https://h.example/api?user=a&password=p%20q&sign=abc#frag",
         "https://h.example/api?user=a&password=***(5)&sign=***(3)#frag"},
        {"bare form body", "app_key=k&name=x&Token=t", "app_key=***(1)&name=x&Token=***(1)"},
        {"escaped names are recognised", "pass%77ord=p", "pass%77ord=***(1)"},
        {"names that only contain the words elsewhere", "keyboard=1&signal=2&design=3",
         "keyboard=1&signal=2&design=***(1)"},
        {"session ids and ID numbers", "sid=abcd&idcard=110101199001011234&side=1",
         "sid=***(4)&idcard=***(18)&side=1"},
        {"no query", "https://h.example/path", "https://h.example/path"},
        {"plain text", "request failed", "request failed"},
        {"broken json is read as a query", "{\"password\":", "{\"password\":"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(maskSecrets(c.input), c.masked) << c.label;
}

TEST(SecretMasking, DeepDocumentsAreMaskedBelowTheDepthCap) {
    std::string deep;
    // The password sits under 10000 nested arrays. The shape of the output is left open: the
    // checks ask that the value is gone and that a mask is there.
    for (int i = 0; i < 10000; ++i) deep += "[";
    deep += "{\"password\":\"p\"}";
    for (int i = 0; i < 10000; ++i) deep += "]";
    const std::string masked = maskSecrets(deep);
    // The search includes the quotes because a bare p also occurs in the name password.
    EXPECT_EQ(masked.find("\"p\""), std::string::npos);
    EXPECT_NE(masked.find("***"), std::string::npos);
}
