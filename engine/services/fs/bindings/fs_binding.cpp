// The `fs` functions: each a table row forwarding to FsApi through the argument layer. Without a
// listener object a function converts nothing and does nothing (downloadFile and uploadFile
// answer -1).
#include "engine/services/fs/bindings/fs_binding.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_callback_hold.h"
#include "engine/core/script/script_registrations.h"
#include "engine/services/fs/bindings/fs_script_listener.h"
#include "engine/services/fs/fs_api.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

namespace larch::jsc {

// The listener of an `fs` call: the callbacks holding the listener object; none when the argument
// is not an object.
template <>
class Arg<FsApi::Callbacks> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (NativeRef<ScriptObject> object = jsc::toNativeObject(ctx, value))
            callbacks_ = std::make_unique<FsScriptListener>(object.get());
    }
    FsApi::Callbacks get() { return std::move(callbacks_); }

private:
    FsApi::Callbacks callbacks_;
};

}  // namespace larch::jsc

namespace larch {
namespace {

// The position of the listener among an operation's parameters.
template <class R, class... P>
constexpr size_t fsListenerIndex(R (*)(P...)) {
    constexpr bool isListener[] = {std::is_same_v<std::remove_cvref_t<P>, FsApi::Callbacks>...};
    for (size_t i = 0; i < sizeof...(P); ++i)
        if (isListener[i]) return i;
    return sizeof...(P);
}

template <class R, class... P>
constexpr bool fsAnswersId(R (*)(P...)) {
    return !std::is_void_v<R>;
}

// An `fs` function: without a listener object at the operation's listener position nothing is
// converted or done; with one, every argument is converted in script order and the operation runs.
template <auto Operation>
JSValueRef fsCall(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                  const JSValueRef argv[], JSValueRef* exception) {
    // Holds left over from listeners that ended on a worker go first.
    releaseDeferredScriptCallbacks();
    if (!jsc::isObject(ctx, jsc::argAt(ctx, argc, argv, fsListenerIndex(Operation)))) {
        if constexpr (fsAnswersId(Operation)) return jsc::makeNumber(ctx, -1);
        else return JSValueMakeUndefined(ctx);
    }
    return jsc::Forward<Operation>::call(ctx, function, thisObject, argc, argv, exception);
}

// readFile's format is read by ToInt32 (1 binary), as every other script integer.
void fsReadFile(std::string_view path, FsApi::Callbacks callbacks, int32_t format, bool async) {
    FsApi::readFile(path, std::move(callbacks), format, async);
}

const jsc::FunctionRow kFsBindingFunctions[] = {
    {"access", fsCall<&FsApi::access>},
    {"appendFileString", fsCall<&FsApi::appendFileString>},
    {"appendFileBin", fsCall<&FsApi::appendFileBin>},
    {"writeFileString", fsCall<&FsApi::writeFileString>},
    {"writeFileBin", fsCall<&FsApi::writeFileBin>},
    {"readFile", fsCall<&fsReadFile>},
    {"renameFile", fsCall<&FsApi::renameFile>},
    {"saveFile", fsCall<&FsApi::saveFile>},
    {"statFile", fsCall<&FsApi::statFile>},
    {"unlink", fsCall<&FsApi::unlink>},
    {"mkdir", fsCall<&FsApi::mkdir>},
    {"rmdir", fsCall<&FsApi::rmdir>},
    {"readDir", fsCall<&FsApi::readDir>},
    {"getSavedFileList", fsCall<&FsApi::getSavedFileList>},
    {"removeSavedFile", fsCall<&FsApi::removeSavedFile>},
    {"unzipFile", fsCall<&FsApi::unzipFile>},
    {"copyFile", fsCall<&FsApi::copyFile>},
    {"downloadFile", fsCall<&FsApi::downloadFile>},
    {"downloadSubpack", fsCall<&FsApi::downloadSubpack>},
    {"uploadFile", fsCall<&FsApi::uploadFile>},
    {"loadFileWithSrc", fsCall<&FsApi::loadFileWithSrc>},
    {"toDiskPath", jsc::Forward<&FsApi::toDiskPath>::call},
};

}  // namespace

namespace jsc {

void registerFsAndWebSocket(JSContextRef ctx, JSObjectRef target) {
    // Holds left over from a previous engine are let go before this one starts.
    releaseDeferredScriptCallbacks();
    ScriptNumbers::detect(ctx);
    JSObjectRef fs = makeObject(ctx);
    addObjectFunctions(ctx, fs, kFsBindingFunctions);
    setPropertyByName(ctx, target, "fs", fs);
    // The WebSocket class joins this step when the WebSocket binding exists; until then this step
    // registers the fs object only.
}

}  // namespace jsc

void installFsBindings() { jsc::scriptRegistrations().fsAndWebSocket = &jsc::registerFsAndWebSocket; }

}  // namespace larch
