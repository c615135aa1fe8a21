// Property lists read into JSON: every value kind, nesting, and what is not a list.
#include "platform/foundation/property_list.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(PropertyListTest, ValuesOfEveryKind) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>Larch</string>
  <key>count</key><integer>42</integer>
  <key>ratio</key><real>0.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>bytes</key><data>aGk=</data>
  <key>list</key><array><string>a</string><dict><key>k</key><integer>1</integer></dict></array>
</dict></plist>)";
    const std::optional<nlohmann::json> list = parsePropertyList(xml);
    ASSERT_TRUE(list);
    // The data element is base64: aGk= decodes to the two bytes "hi" and arrives as a JSON string.
    // Comparing parsed objects leaves key order out of it.
    EXPECT_EQ(*list, nlohmann::json::parse(R"({"name":"Larch","count":42,"ratio":0.5,"on":true,"off":false,
        "bytes":"hi","list":["a",{"k":1}]})"));
}

TEST(PropertyListTest, WhatIsNotAListGivesNothing) {
    EXPECT_FALSE(parsePropertyList(""));
    EXPECT_FALSE(parsePropertyList("plain text"));
    // Starts as a proper list but ends before the dict and plist are closed; the part already read
    // must not be returned.
    EXPECT_FALSE(parsePropertyList("<plist version=\"1.0\"><dict><key>a</key>"));
}

TEST(PropertyListTest, NestingBeyondTheCapGivesNothing) {
    std::string deep = "<plist version=\"1.0\">";
    // The arrays are balanced, so depth is the only ground for refusal. The two inputs bracket the
    // cap without fixing it: a hundred levels fail and ten pass.
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(parsePropertyList(deep));
    std::string shallow = "<plist version=\"1.0\">";
    for (int i = 0; i < 10; ++i) shallow += "<array>";
    for (int i = 0; i < 10; ++i) shallow += "</array>";
    shallow += "</plist>";
    // The innermost array is empty, and a list holding only empty arrays is still a result, not
    // "nothing".
    EXPECT_TRUE(parsePropertyList(shallow));
}

}  // namespace
}  // namespace platform
