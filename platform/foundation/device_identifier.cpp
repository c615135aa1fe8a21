// The identifier file is created through a temporary file and link(2), so two processes starting at
// once agree on one identifier and no reader ever sees half a file.
#include "platform/foundation/device_identifier.h"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Keeps a UUID in a library folder and loads it lazily: the first value() or isPersisted() call
// runs load(), which takes the stored text or makes a fresh one and publishes it. Publishing
// writes a temporary file in full and then links it to the final name. If that name is already
// taken, a valid stored identifier wins over the fresh one, and an invalid one is replaced by
// rename. Descriptors sit in a small owner that closes them on early returns.
struct IdentifierFd {
    int fd;
    explicit IdentifierFd(int f) : fd(f) {}
    ~IdentifierFd() {
        if (fd >= 0) ::close(fd);
    }
    IdentifierFd(const IdentifierFd&) = delete;
    IdentifierFd& operator=(const IdentifierFd&) = delete;
};

// Falls back to the kernel's random device when OpenSSL's generator fails. Short reads add up
// until size bytes are in; end of file or an error other than EINTR gives false, and out may then
// be partly filled.
bool identifierRandomBytes(unsigned char* out, size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) == 1) return true;
    IdentifierFd source(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (source.fd < 0) return false;
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(source.fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// A file that cannot be opened gives an empty string, which isUuid rejects, so load() handles it
// like a file with bad content. Trailing whitespace goes because isUuid wants exactly 36
// characters, and a final newline would make 37.
std::string identifierReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::string value = text.str();
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    return value;
}

bool identifierWriteNew(const std::string& path, const std::string& text) {
    // O_EXCL turns an existing name into a failure, so the text is not written over another
    // writer's file.
    IdentifierFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(out.fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    // Flushed while the file still has its temporary name, so the final name is not given to
    // content the disk has yet to take.
    if (::fsync(out.fd) != 0) return false;
    // Taken from the owner first: the destructor then sees -1 and does not close the same number a
    // second time.
    int fd = std::exchange(out.fd, -1);
    return ::close(fd) == 0;
}

}  // namespace

DeviceIdentifier::DeviceIdentifier(std::string libraryFolder)
    : folder_(std::move(libraryFolder)), path_(folder_ + "/" + kFileName) {}

const std::string& DeviceIdentifier::value() {
    if (value_.empty()) load();
    return value_;
}

bool DeviceIdentifier::isPersisted() {
    if (value_.empty()) load();
    return persisted_;
}

void DeviceIdentifier::load() {
    std::string stored = identifierReadFile(path_);
    if (isUuid(stored)) {
        value_ = std::move(stored);
        persisted_ = true;
        return;
    }
    std::string fresh = makeUuid();
    // value_ stays empty here, so the next value() or isPersisted() call tries again.
    if (fresh.empty()) return;
    // Set before any file work, so a failure below still leaves this object with a stable
    // identifier, only not a persisted one.
    value_ = fresh;
    persisted_ = false;

    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // In the target's own folder, because link and rename do not cross file systems. The process
    // id and the first eight digits keep concurrent writers apart.
    std::string temporary = path_ + ".tmp." + std::to_string(::getpid()) + "." + fresh.substr(0, 8);
    if (!identifierWriteNew(temporary, fresh)) {
        ::unlink(temporary.c_str());
        return;
    }
    // link fails with EEXIST where rename would silently replace, which lets the first of two
    // processes win.
    if (::link(temporary.c_str(), path_.c_str()) == 0) {
        persisted_ = true;
    } else if (errno == EEXIST) {
        // Another process stored one first, or the file holds no identifier: take a valid one,
        // replace an invalid one.
        std::string winner = identifierReadFile(path_);
        if (isUuid(winner)) {
            value_ = std::move(winner);
            persisted_ = true;
        } else if (::rename(temporary.c_str(), path_.c_str()) == 0) {
            persisted_ = true;
        }
    }
    ::unlink(temporary.c_str());
}

std::string DeviceIdentifier::makeUuid() {
    std::array<unsigned char, 16> bytes{};
    if (!identifierRandomBytes(bytes.data(), bytes.size())) return {};
    // Keeps the low four bits and sets the high ones to 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // isUuid checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

bool DeviceIdentifier::isUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace platform
