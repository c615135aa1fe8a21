// The storage tests' page: a web game whose storages are those of its host, and the script helpers
// of the IndexedDB tests.
#pragma once

#include "tests/engine/scripts/services/services_test_support.h"

#include "engine/services/storage/web_storage.h"

namespace larch::playertest {

class StorageTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        startWeb();
        // As the entry page's load does: the storages of the game's host.
        openWebStorage(http.url("/game/index.html"));
    }
};

// open(name, version, upgrade): the game's database with a store "scores" (key path "id") made in
// the upgrade; events are logged.
constexpr const char* kIdbHarness = R"JS(
var db = null;
function open(name, version, upgrade) {
  var r = indexedDB.open(name, version);
  r.onupgradeneeded = function (e) {
    log('upgrade ' + e.target.readyState + ' ' + e.target.transaction.mode + ' ' + (e.target.result === r.result));
    if (upgrade) upgrade(r.result);
  };
  r.onsuccess = function (e) {
    db = e.target.result;
    log('open ' + db.name + ' ' + db.version + ' ' + r.transaction);
  };
  r.onerror = function () { log('open error'); };
  return r;
}
function req(r, name) {
  r.onsuccess = function (e) { log(name + ' ok ' + JSON.stringify(e.target.result)); };
  r.onerror = function (e) { log(name + ' err ' + e.target.error.code); };
  return r;
}
function store(mode) { return db.transaction(['scores'], mode || 'readwrite').objectStore('scores'); }
)JS";

}  // namespace larch::playertest
