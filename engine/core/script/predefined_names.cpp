// The predefined-name strings: made at the first engine start and kept for the process.
#include "engine/core/script/predefined_names.h"

namespace larch::jsc {
namespace {

// Entries must keep the order of the PredefinedName enumerators, as both lookups index by them:
// kNameRangeMin is 15 and picks "rangeMin". An enumerator added without its text here still
// compiles and leaves a null entry at the end.
constexpr const char* kPredefinedNameTexts[kPredefinedNameCount] = {
    "",       "name",   "prototype", "length",   "type",     "size",      "index",     "x",
    "y",      "width",  "height",    "left",     "right",    "top",       "bottom",    "rangeMin",
    "rangeMax", "precision", "onOpen", "onSuccess", "onError", "onMsg",   "onClose"};

JSStringRef gPredefinedNameStrings[kPredefinedNameCount] = {};

}  // namespace

void initPredefinedNames() {
    // Slot 0 is filled first, so once it is set the loop has already run.
    if (gPredefinedNameStrings[0]) return;
    for (int i = 0; i < kPredefinedNameCount; ++i)
        gPredefinedNameStrings[i] = JSStringCreateWithUTF8CString(kPredefinedNameTexts[i]);
}

JSStringRef predefinedName(int index) {
    if (index < 0 || index >= kPredefinedNameCount) return nullptr;
    // Lets a lookup work before any explicit initialisation.
    initPredefinedNames();
    return gPredefinedNameStrings[index];
}

const char* predefinedNameText(int index) {
    if (index < 0 || index >= kPredefinedNameCount) return "";
    return kPredefinedNameTexts[index];
}

}  // namespace larch::jsc
