// Ending the process through a function the owner can replace, so tests observe an exit.
#pragma once

#include <cstdlib>
#include <functional>
#include <utility>

namespace platform {

class ProcessExit {
public:
    using Exit = std::function<void(int status)>;

    // Without a function, std::exit: static destructors and atexit hooks run.
    explicit ProcessExit(Exit exit = {}) : exit_(std::move(exit)) {}

    // Does not return with the default function; an injected one may return.
    void exit(int status) const {
        if (exit_) {
            exit_(status);
            return;
        }
        std::exit(status);
    }

private:
    Exit exit_;
};

}  // namespace platform
