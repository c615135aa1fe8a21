// Shared fixtures of the file-system tests: a temporary engine root, ZIP files from the test
// support's writer, captured log lines and a recording callbacks object.
#pragma once

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/fs/fs_callbacks.h"
#include "tests/support/async_barrier.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace larch::fstest {

namespace stdfs = std::filesystem;

inline std::string readAll(const stdfs::path& path) { return testing::readFileBytes(path); }

inline std::string asText(const DataBuffer& b) {
    return b.empty() ? std::string() : std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

inline void writeAll(const stdfs::path& path, std::string_view bytes) { testing::writeFileBytes(path, bytes); }

using ZipEntrySpec = testing::ZipEntry;

// Writes a ZIP file with the entries in order (duplicates and directory entries allowed).
inline void writeZip(const stdfs::path& path, const std::vector<ZipEntrySpec>& entries) {
    std::string error;
    ASSERT_TRUE(testing::writeZipFile(path, entries, &error)) << error;
}

// Flips one byte of a stored entry's data inside a written ZIP file, so its CRC no longer matches.
inline void damageStoredContent(const stdfs::path& path, std::string_view content) {
    std::string bytes = readAll(path);
    size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    writeAll(path, bytes);
}

// A fresh engine root in a temporary folder: <base>/root/ with its areas, <base>/bundle for the
// bundle, and <base>/outside with a sentinel file that nothing may touch.
class FsSandbox {
public:
    FsSandbox() : base_(folder_.path()) {
        root_ = base_ / "root";
        bundle_ = base_ / "bundle";
        outside_ = base_ / "outside";
        stdfs::create_directories(bundle_);
        writeAll(outside_ / "sentinel.txt", "keep");
        FileSystem::unloadArchives();
        FileSystem::reset();
        FileSystem::archives().setMaxEntrySize(kDefaultMaxZipEntrySize);
        FileSystem::makeDirectories(root_.string());
        FileSystem::setWorkDirectory(root_.string());
        FileSystem::createRoots();
        FileSystem::setBundleDirectory(bundle_.string());
    }
    ~FsSandbox() { FileSystem::unloadArchives(); }

    const stdfs::path& base() const { return base_; }
    stdfs::path root() const { return root_; }
    stdfs::path user() const { return root_ / "user"; }
    stdfs::path cache() const { return root_ / "cache"; }
    stdfs::path tmp() const { return root_ / "tmp"; }
    stdfs::path package() const { return root_ / "package"; }
    stdfs::path subpacks() const { return root_ / "subpacks"; }
    const stdfs::path& bundle() const { return bundle_; }
    const stdfs::path& outside() const { return outside_; }

    // Every path below the base that is not below the root, with its contents.
    std::vector<std::string> outsideSnapshot() const {
        std::vector<std::string> out;
        for (const auto& entry : stdfs::recursive_directory_iterator(base_)) {
            std::string rel = stdfs::relative(entry.path(), base_).string();
            if (rel.starts_with("root")) continue;
            out.push_back(rel + "=" + (entry.is_regular_file() ? readAll(entry.path()) : std::string("<dir>")));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    testing::TempFolder folder_{"fs"};
    stdfs::path base_;
    stdfs::path root_;
    stdfs::path bundle_;
    stdfs::path outside_;
};

using testing::LogCapture;

// What one fs operation answered.
struct FsOutcome {
    int calls = 0;
    // "success", "string", "strings", "null", "bytes", "stat", "error", "errorString", "abort"
    std::string kind;
    int code = -1;
    std::string text;
    std::string second;  // the second text of "strings"
    // Calls that end nothing, in order: "header CODE JSON" and "progress DONE TOTAL".
    std::vector<std::string> notes;
    bool isList = false;
    std::thread::id thread;
};

class RecordingCallbacks : public FsCallbacks {
public:
    explicit RecordingCallbacks(std::shared_ptr<FsOutcome> outcome) : outcome_(std::move(outcome)) {}
    void onSuccess() override { record("success"); }
    void onSuccessString(std::string_view text) override { record("string", text); }
    void onSuccessNull() override { record("null"); }
    void onSuccessBytes(std::span<const uint8_t> bytes) override {
        record("bytes", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    void onSuccessStat(std::string_view json, bool isList) override {
        record("stat", json);
        outcome_->isList = isList;
    }
    void onError(int code) override {
        record("error");
        outcome_->code = code;
    }
    void onErrorString(std::string_view message) override { record("errorString", message); }
    void onSuccessStrings(std::string_view first, std::string_view second) override {
        record("strings", first);
        outcome_->second = std::string(second);
    }
    void onAbort() override { record("abort"); }
    void onHeader(std::string_view json, int64_t code) override {
        outcome_->notes.push_back("header " + std::to_string(code) + " " + std::string(json));
    }
    void onProgress(int64_t done, int64_t total) override {
        outcome_->notes.push_back("progress " + std::to_string(done) + " " + std::to_string(total));
    }

private:
    void record(const char* kind, std::string_view text = {}) {
        ++outcome_->calls;
        outcome_->kind = kind;
        outcome_->text = std::string(text);
        outcome_->thread = std::this_thread::get_id();
    }
    std::shared_ptr<FsOutcome> outcome_;
};

// Runs one operation and, for async ones, pumps completions until its answer arrives.
class FsRunner {
public:
    using Op = std::function<void(std::unique_ptr<FsCallbacks>, bool async)>;

    explicit FsRunner(AsyncTaskSystem& tasks) : tasks_(tasks) {}

    FsOutcome run(const Op& op, bool async) {
        auto outcome = std::make_shared<FsOutcome>();
        op(std::make_unique<RecordingCallbacks>(outcome), async);
        if (async) {
            EXPECT_EQ(outcome->calls, 0) << "an async operation answered inside the call";
            testing::pumpUntil(tasks_, [&] { return outcome->calls != 0; });
        }
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_EQ(outcome->thread, std::this_thread::get_id());
        return *outcome;
    }

private:
    AsyncTaskSystem& tasks_;
};

}  // namespace larch::fstest
