// The IndexedDB emulation as the engine core calls it.
#pragma once

namespace larch {

class IndexedDB {
public:
    // Closes every open database connection and forgets them. Called by the context's stop.
    static void closeAll();
};

}  // namespace larch
