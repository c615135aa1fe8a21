// The localStorage backends: the user-defaults suite of the game, or a SQLite file the host names.
#pragma once

#include "engine/services/storage/sqlite_connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class UserDefaults;
}

namespace larch {

class StorageBackend {
public:
    virtual ~StorageBackend() = default;
    // {"limitSize":10240,"currentSize":<KiB>,"keys":[...]}, or the empty text when unsupported.
    virtual std::string getItemKeyList() = 0;
    // The writes answer whether the change reached the disk; when it did not, what was stored
    // before is still there.
    virtual bool setItem(std::string_view key, std::string_view value) = 0;
    virtual std::optional<std::string> getItem(std::string_view key) = 0;
    virtual bool removeItem(std::string_view key) = 0;
    virtual bool clear() = 0;
    // The UTF-16 code units of every key and value held, as a browser counts a storage's quota.
    virtual int64_t usedUnits() = 0;
    // True when the last write failed because the store cannot be reached at all (its database
    // did not open, or another process holds it locked), not because the disk refused the data.
    virtual bool unreachable() const { return false; }
};

// The UTF-16 code units of a UTF-8 text.
int64_t utf16Units(std::string_view utf8);

// The user-defaults suite named by the storage identification; every change is written at once.
class LocalStorage : public StorageBackend {
public:
    // The suite lives in `preferencesFolder`.
    LocalStorage(std::string preferencesFolder, std::string_view identification);
    ~LocalStorage() override;
    std::string getItemKeyList() override;
    bool setItem(std::string_view key, std::string_view value) override;
    std::optional<std::string> getItem(std::string_view key) override;
    bool removeItem(std::string_view key) override;
    bool clear() override;
    int64_t usedUnits() override;

private:
    // Writes the suite; when that fails, the suite in memory goes back to what the file holds.
    bool synchronizeOrReload();

    std::string preferencesFolder_;
    std::string identification_;
    std::unique_ptr<platform::UserDefaults> defaults_;
};

// One table data(key TEXT PRIMARY KEY, value TEXT) in the file at `path`.
class SqliteStorage : public StorageBackend {
public:
    explicit SqliteStorage(std::string path);
    std::string getItemKeyList() override;
    bool setItem(std::string_view key, std::string_view value) override;
    std::optional<std::string> getItem(std::string_view key) override;
    bool removeItem(std::string_view key) override;
    bool clear() override;
    int64_t usedUnits() override;
    bool unreachable() const override;

    static constexpr int kLimitSizeKiB = 10240;

private:
    // Runs a statement with the given texts bound in order; logs a failure.
    bool execSql(std::string_view sql, std::string_view first = {}, std::string_view second = {},
                 int parameterCount = 0);

    std::string path_;
    SqliteConnection db_;
    int lastFailure_ = SQLITE_OK;
};

}  // namespace larch
