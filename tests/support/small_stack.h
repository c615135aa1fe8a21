// Runs work on a thread whose stack is small, so that a walk whose depth a script sets shows it
// holds that depth without leaning on the 8 MiB of the main thread.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace larch::testing {

// Runs `work` to its end on a new thread with a stack of `bytes`; false when the thread could not
// be started.
inline bool runOnSmallStack(std::size_t bytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool sized = pthread_attr_setstacksize(&attributes, bytes) == 0;
    pthread_t thread;
    const auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const bool started = sized && pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace larch::testing
