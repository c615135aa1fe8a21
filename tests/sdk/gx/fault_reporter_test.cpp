/*
 * Checks what the safe JSON readers report when a value has the wrong type, and who receives the
 * report. A FaultReporterScope installs a lambda, a reader is called on a small reply, and the
 * test looks at what the lambda recorded. The report arrives before the reader returns, so no
 * waiting is needed. Scopes nest, and the innermost open one receives the report.
 */
#include "sdk/gx/core/fault_reporter.h"
#include "sdk/gx/core/safe_access.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using nlohmann::json;

struct Fault {
    std::string text;
    long kind;
    std::string site;
};

TEST(FaultReporter, ReadersReportMistypedValuesWithTheirCallersSite) {
    std::vector<Fault> faults;
    gx::FaultReporterScope scope([&](const std::string& text, long kind, const std::string& site) {
        faults.push_back({text, kind, site});
    });
    const json reply = {{"data", "oops"}, {"list", {{"a", 1}}}, {"name", json::array({1})}, {"none", nullptr},
                        {"fine", {{"x", 1}}}, {"items", json::array()}};
    struct Case {
        std::function<void()> read;
        long kind;  // 0: nothing reported
    };
    // "list" holds the object {"a": 1}, so the array reader reports it. "fine.x" holds the number
    // 1, which the string reader accepts without a report.
    const Case cases[] = {
        {[&] { gx::safeDictionaryForKeyPath(reply, "data"); }, gx::kFaultDictionary},
        {[&] { gx::safeArrayForKeyPath(reply, "list"); }, gx::kFaultArray},
        {[&] { gx::safeArrayAllKey(reply, "data"); }, gx::kFaultArray},
        {[&] { gx::safeStringForKeyPath(reply, "name"); }, gx::kFaultString},
        // Missing and null values are ordinary; well-typed ones too.
        {[&] { gx::safeDictionaryForKeyPath(reply, "missing"); }, 0},
        {[&] { gx::safeDictionaryForKeyPath(reply, "none"); }, 0},
        {[&] { gx::safeDictionaryForKeyPath(reply, "fine"); }, 0},
        {[&] { gx::safeArrayForKeyPath(reply, "items"); }, 0},
        {[&] { gx::safeStringForKeyPath(reply, "fine.x"); }, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The cases share one record, so it is emptied before each read.
        faults.clear();
        cases[i].read();
        if (cases[i].kind == 0) {
            EXPECT_TRUE(faults.empty()) << i;
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << i;
        EXPECT_EQ(faults[0].kind, cases[i].kind) << i;
        // The site must name this file, where the reader was called, and not the file that defines
        // the reader.
        EXPECT_NE(faults[0].site.find("fault_reporter_test.cpp:"), std::string::npos) << faults[0].site;
    }
    faults.clear();
    gx::safeDictionaryForKeyPath(json{{"data", "secret-token-value"}}, "data");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].text, "safeDictionaryForKeyPath: data is string") << "the value itself is not sent";
}

TEST(FaultReporter, AScopeRestoresThePreviousHandlerAndNoHandlerIsQuiet) {
    int outer = 0, inner = 0;
    gx::safeArrayForKeyPath(json{{"a", 1}}, "a");
    {
        gx::FaultReporterScope first([&](const std::string&, long, const std::string&) { ++outer; });
        {
            gx::FaultReporterScope second([&](const std::string&, long, const std::string&) { ++inner; });
            gx::safeArrayForKeyPath(json{{"a", 1}}, "a");
        }
        // The second scope has closed, so this call counts in outer. It comes from another thread,
        // so the handler must not be thread-local. The join ends the call before the scope closes
        // and before outer is read.
        std::thread other([] { gx::safeArrayForKeyPath(json{{"a", 1}}, "a"); });
        other.join();
    }
    gx::safeArrayForKeyPath(json{{"a", 1}}, "a");
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

}  // namespace
