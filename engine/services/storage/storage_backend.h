// The localStorage backends: the user-defaults suite of the game, or a SQLite file the host names.
#pragma once

#include "engine/services/storage/sqlite_connection.h"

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
    virtual void setItem(std::string_view key, std::string_view value) = 0;
    virtual std::optional<std::string> getItem(std::string_view key) = 0;
    virtual void removeItem(std::string_view key) = 0;
    virtual void clear() = 0;
};

// The user-defaults suite named by the storage identification; every change is written at once.
class LocalStorage : public StorageBackend {
public:
    // The suite lives in `preferencesFolder`.
    LocalStorage(std::string preferencesFolder, std::string_view identification);
    ~LocalStorage() override;
    std::string getItemKeyList() override;
    void setItem(std::string_view key, std::string_view value) override;
    std::optional<std::string> getItem(std::string_view key) override;
    void removeItem(std::string_view key) override;
    void clear() override;

private:
    std::unique_ptr<platform::UserDefaults> defaults_;
};

// One table data(key TEXT PRIMARY KEY, value TEXT) in the file at `path`.
class SqliteStorage : public StorageBackend {
public:
    explicit SqliteStorage(std::string path);
    std::string getItemKeyList() override;
    void setItem(std::string_view key, std::string_view value) override;
    std::optional<std::string> getItem(std::string_view key) override;
    void removeItem(std::string_view key) override;
    void clear() override;

    static constexpr int kLimitSizeKiB = 10240;

private:
    // Runs a statement with the given texts bound in order; logs a failure.
    void execSql(std::string_view sql, std::string_view first = {}, std::string_view second = {},
                 int parameterCount = 0);

    std::string path_;
    SqliteConnection db_;
};

}  // namespace larch
