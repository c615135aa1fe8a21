// The `fs` functions: argument conversion by the engine's binding rules, then FsApi. Without a
// listener object a function does nothing (downloadFile and uploadFile answer -1).
#include "engine/services/fs/bindings/fs_binding.h"

#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_registrations.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/services/fs/bindings/fs_script_listener.h"
#include "engine/services/fs/fs_api.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace larch {
namespace {

// The arguments of one `fs` call, read by the binding rules: strings through argToString (a
// missing one reads "undefined"), flags through toBoolean, numbers through toLong.
class FsBindingArgs {
public:
    FsBindingArgs(JSContextRef ctx, size_t argc, const JSValueRef argv[]) : ctx_(ctx), argc_(argc), argv_(argv) {}

    JSContextRef ctx() const { return ctx_; }
    JSValueRef at(size_t index) const { return jsc::argAt(ctx_, argc_, argv_, index); }
    std::string text(size_t index) const { return jsc::argToString(ctx_, at(index)); }
    bool flag(size_t index) const { return jsc::toBoolean(ctx_, at(index)); }
    int64_t number(size_t index) const { return jsc::toLong(ctx_, at(index)); }

    // The callbacks of the call, holding the listener object; none when the argument is not an
    // object.
    FsApi::Callbacks listener(size_t index) const {
        releaseDeferredFsListeners();
        JSValueRef value = at(index);
        if (!jsc::isObject(ctx_, value)) return nullptr;
        NativeRef<ScriptObject> object = jsc::toNativeObject(ctx_, value);
        if (!object) return nullptr;
        return std::make_unique<FsScriptListener>(object.get());
    }

private:
    JSContextRef ctx_;
    size_t argc_;
    const JSValueRef* argv_;
};

// The bytes of a typed array (from its byte offset) or ArrayBuffer, none for other values; valid
// during the call only, and FsApi copies them before it returns.
std::span<const uint8_t> fsBindingBytes(const TypedArrayArg& bytes) {
    return {static_cast<const uint8_t*>(bytes.bytes()), bytes.bytes() ? bytes.byteLength() : 0};
}

// Each operation reads its arguments and answers a value, or null for undefined.
using FsBindingOp = JSValueRef (*)(const FsBindingArgs& args);

template <FsBindingOp Op>
JSValueRef fsBindingCall(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                         JSValueRef*) {
    JSValueRef result = Op(FsBindingArgs(ctx, argc, argv));
    return result ? result : JSValueMakeUndefined(ctx);
}

JSValueRef fsBindingAccess(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1)) FsApi::access(args.text(0), std::move(callbacks), args.flag(2));
    return nullptr;
}

JSValueRef fsBindingAppendFileString(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::appendFileString(args.text(0), args.text(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingAppendFileBin(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2)) {
        const std::string path = args.text(0);
        const TypedArrayArg bytes(args.ctx(), args.at(1));
        FsApi::appendFileBin(path, fsBindingBytes(bytes), std::move(callbacks), args.flag(3));
    }
    return nullptr;
}

JSValueRef fsBindingWriteFileString(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::writeFileString(args.text(0), args.text(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingWriteFileBin(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2)) {
        const std::string path = args.text(0);
        const TypedArrayArg bytes(args.ctx(), args.at(1));
        FsApi::writeFileBin(path, fsBindingBytes(bytes), std::move(callbacks), args.flag(3));
    }
    return nullptr;
}

JSValueRef fsBindingReadFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1))
        FsApi::readFile(args.text(0), std::move(callbacks), args.number(2), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingRenameFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::renameFile(args.text(0), args.text(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingSaveFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::saveFile(args.text(0), args.text(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingStatFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::statFile(args.text(0), args.flag(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingUnlink(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1)) FsApi::unlink(args.text(0), std::move(callbacks), args.flag(2));
    return nullptr;
}

JSValueRef fsBindingMkdir(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::mkdir(args.text(0), args.flag(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingRmdir(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::rmdir(args.text(0), args.flag(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingReadDir(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1)) FsApi::readDir(args.text(0), std::move(callbacks), args.flag(2));
    return nullptr;
}

JSValueRef fsBindingGetSavedFileList(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(0)) FsApi::getSavedFileList(std::move(callbacks));
    return nullptr;
}

JSValueRef fsBindingRemoveSavedFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1)) FsApi::removeSavedFile(args.text(0), std::move(callbacks));
    return nullptr;
}

JSValueRef fsBindingUnzipFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2)) FsApi::unzipFile(args.text(0), args.text(1), std::move(callbacks));
    return nullptr;
}

JSValueRef fsBindingCopyFile(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(2))
        FsApi::copyFile(args.text(0), args.text(1), std::move(callbacks), args.flag(3));
    return nullptr;
}

JSValueRef fsBindingDownloadFile(const FsBindingArgs& args) {
    int64_t id = -1;
    if (auto callbacks = args.listener(3))
        id = FsApi::downloadFile(args.text(0), args.text(1), args.text(2), std::move(callbacks));
    return jsc::makeNumber(args.ctx(), static_cast<double>(id));
}

JSValueRef fsBindingDownloadSubpack(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1)) FsApi::downloadSubpack(args.text(0), std::move(callbacks));
    return nullptr;
}

JSValueRef fsBindingUploadFile(const FsBindingArgs& args) {
    int64_t id = -1;
    if (auto callbacks = args.listener(5))
        id = FsApi::uploadFile(args.text(0), args.text(1), args.text(2), args.text(3), args.text(4),
                               std::move(callbacks));
    return jsc::makeNumber(args.ctx(), static_cast<double>(id));
}

JSValueRef fsBindingLoadFileWithSrc(const FsBindingArgs& args) {
    if (auto callbacks = args.listener(1)) FsApi::loadFileWithSrc(args.text(0), std::move(callbacks), args.flag(2));
    return nullptr;
}

JSValueRef fsBindingToDiskPath(const FsBindingArgs& args) {
    return jsc::makeScriptString(args.ctx(), FsApi::toDiskPath(args.text(0)));
}

const jsc::FunctionRow kFsBindingFunctions[] = {
    {"access", fsBindingCall<fsBindingAccess>},
    {"appendFileString", fsBindingCall<fsBindingAppendFileString>},
    {"appendFileBin", fsBindingCall<fsBindingAppendFileBin>},
    {"writeFileString", fsBindingCall<fsBindingWriteFileString>},
    {"writeFileBin", fsBindingCall<fsBindingWriteFileBin>},
    {"readFile", fsBindingCall<fsBindingReadFile>},
    {"renameFile", fsBindingCall<fsBindingRenameFile>},
    {"saveFile", fsBindingCall<fsBindingSaveFile>},
    {"statFile", fsBindingCall<fsBindingStatFile>},
    {"unlink", fsBindingCall<fsBindingUnlink>},
    {"mkdir", fsBindingCall<fsBindingMkdir>},
    {"rmdir", fsBindingCall<fsBindingRmdir>},
    {"readDir", fsBindingCall<fsBindingReadDir>},
    {"getSavedFileList", fsBindingCall<fsBindingGetSavedFileList>},
    {"removeSavedFile", fsBindingCall<fsBindingRemoveSavedFile>},
    {"unzipFile", fsBindingCall<fsBindingUnzipFile>},
    {"copyFile", fsBindingCall<fsBindingCopyFile>},
    {"downloadFile", fsBindingCall<fsBindingDownloadFile>},
    {"downloadSubpack", fsBindingCall<fsBindingDownloadSubpack>},
    {"uploadFile", fsBindingCall<fsBindingUploadFile>},
    {"loadFileWithSrc", fsBindingCall<fsBindingLoadFileWithSrc>},
    {"toDiskPath", fsBindingCall<fsBindingToDiskPath>},
};

}  // namespace

namespace jsc {

void registerFsAndWebSocket(JSContextRef ctx, JSObjectRef target) {
    // Holds left over from a previous engine are let go before this one starts.
    releaseDeferredFsListeners();
    JSObjectRef fs = makeObject(ctx);
    addObjectFunctions(ctx, fs, kFsBindingFunctions);
    setPropertyByName(ctx, target, "fs", fs);
    // The WebSocket class joins this step when the WebSocket binding exists; until then this step
    // registers the fs object only.
}

}  // namespace jsc

void installFsBindings() { jsc::scriptRegistrations().fsAndWebSocket = &jsc::registerFsAndWebSocket; }

}  // namespace larch
