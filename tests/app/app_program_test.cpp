// The larch-app program run headless against a loopback configuration server: it asks for the
// configuration once and writes the launch screen and the loading bar as PNG.
#include "tests/support/loopback_http_server.h"
#include "tests/support/png_reader.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(AppProgram, RunsHeadlessAndWritesTheLaunchScreenAndTheLoadingBar) {
    larch::testing::TempFolder root("app-program");
    ASSERT_TRUE(root.valid());
    LoopbackHttpServer server;
    std::mutex lock;
    std::vector<std::string> queries;
    server.server().set_mount_point("/", (larch::testing::sourceRoot() / "tests/app/fixtures/bundle/code").string());
    server.server().Get("/v1/orchidway/appConfig", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard guard(lock);
            queries.push_back(request.get_param_value("appid"));
        }
        response.set_content(R"({"code":1,"data":{"game_url":"http://127.0.0.1/index.html"}})", "application/json");
    });
    server.start();

    const std::string launch = root.file("launch.png");
    const std::string loading = root.file("loading.png");
    const std::string command = "env LARCH_HOME='" + root.file("home") + "' LARCH_BUNDLE_DIR='" +
                                (larch::testing::sourceRoot() / "tests/app/fixtures/bundle").string() +
                                "' LARCH_APP_CONFIG_SERVER=" + server.url("") + " LARCH_WINDOW=none '" +
                                LARCH_APP_PROGRAM + "' --seconds 7 --shot 2.5:'" + launch + "' --shot 6.5:'" + loading +
                                "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    const int status = ::pclose(pipe);
    ASSERT_EQ(status, 0) << output;
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(queries, std::vector<std::string>{"100"});
    }

    larch::testing::RgbaImage first, second;
    std::string error;
    ASSERT_TRUE(larch::testing::readPngFile(launch, first, &error)) << error;
    ASSERT_TRUE(larch::testing::readPngFile(loading, second, &error)) << error;
    ASSERT_EQ(second.width, 750u);
    ASSERT_EQ(second.height, 1334u);
    // The loading bar's fill (245, 192, 34) at its left end, two pixels per point.
    const uint8_t* fill = second.at(124, 1060);
    EXPECT_NEAR(fill[0], 245, 12);
    EXPECT_NEAR(fill[1], 192, 12);
    EXPECT_NEAR(fill[2], 34, 12);
    // The top of the screen: the cover's dark blue in the splash, darkened half-way through the
    // launch screen's fade (its picture is fitted, leaving black above).
    EXPECT_NEAR(second.at(375, 10)[2], 70, 8);
    EXPECT_LT(first.at(375, 10)[2], 60);
    EXPECT_GT(first.at(375, 10)[2], 10);
}

}  // namespace
