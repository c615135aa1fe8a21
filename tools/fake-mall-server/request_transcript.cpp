// Writing the fake servers' transcript.
#include "tools/fake-mall-server/request_transcript.h"

#include <fcntl.h>
#include <unistd.h>

namespace fakeservers {

// Each request becomes one line of JSON in a file opened for appending: its fields are masked, the
// entry is put together as text, and the line goes out in a single call. The object owns the file
// descriptor from a successful open until its destruction. Masking goes by field name, either on
// every path or on the exact path given, and turns a secret "abc" into "(3 characters)". Empty
// texts and values that are not texts pass unchanged even under a secret name, and so does a
// `fields` that is not an object.
nlohmann::json hideSecrets(const nlohmann::json& fields, std::string_view path, const SecretFields& secrets) {
    if (!fields.is_object()) return fields;
    const auto onPath = secrets.byPath.find(path);
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, value] : fields.items()) {
        const bool secret = secrets.anywhere.contains(name) || (onPath != secrets.byPath.end() && onPath->second.contains(name));
        if (secret && value.is_string() && !value.get_ref<const std::string&>().empty())
            out[name] = "(" + std::to_string(value.get_ref<const std::string&>().size()) + " characters)";
        else
            out[name] = value;
    }
    return out;
}

std::unique_ptr<RequestTranscript> RequestTranscript::open(const std::string& file, std::string server, SecretFields secrets) {
    // Appending, so servers sharing the file never write over each other's lines.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) return nullptr;
    // The constructor is private, which std::make_unique could not reach, hence the plain new.
    return std::unique_ptr<RequestTranscript>(new RequestTranscript(descriptor, std::move(server), std::move(secrets)));
}

RequestTranscript::RequestTranscript(int file, std::string server, SecretFields secrets)
    : file_(file), server_(std::move(server)), secrets_(std::move(secrets)) {}

RequestTranscript::~RequestTranscript() { ::close(file_); }

void RequestTranscript::write(std::string_view method, std::string_view path, const nlohmann::json& fields,
                              const nlohmann::json& sign, int status, const nlohmann::json& replyCode) {
    nlohmann::json entry{{"server", server_}, {"method", method},  {"path", path},
                         {"fields", hideSecrets(fields, path, secrets_)}, {"sign", sign}, {"code", status}};
    // A null code leaves the member out, so a reader can tell a reply without a code from one
    // whose code is 0.
    if (!replyCode.is_null()) entry["reply_code"] = replyCode;
    // Decoded fields may hold bytes that are not UTF-8, on which dump would throw by default; here
    // they become replacement characters. An indent of -1 keeps the entry on one line, and line
    // breaks inside texts are escaped.
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // The lock orders the threads of this process; between processes it is the append mode that
    // keeps lines apart.
    std::lock_guard lock(mutex_);
    // One write a line: another server's line never lands inside it.
    const ssize_t written = ::write(file_, line.data(), line.size());
    (void)written;
}

}  // namespace fakeservers
