// Stand-in: the IndexedDB emulation is not built yet, so no connection is ever open and closeAll
// has nothing to close.
#include "engine/services/storage/indexed_db.h"

namespace larch {

void IndexedDB::closeAll() {}

}  // namespace larch
