// The process-wide table of predefined property names that native code passes by index.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch::jsc {

enum PredefinedName : int {
    kNameEmpty = 0,
    kNameName,
    kNamePrototype,
    kNameLength,
    kNameType,
    kNameSize,
    kNameIndex,
    kNameX,
    kNameY,
    kNameWidth,
    kNameHeight,
    kNameLeft,
    kNameRight,
    kNameTop,
    kNameBottom,
    kNameRangeMin,
    kNameRangeMax,
    kNamePrecision,
    kNameOnOpen,
    kNameOnSuccess,
    kNameOnError,
    kNameOnMsg,
    kNameOnClose,
    kPredefinedNameCount
};

// Makes the strings once per process; later calls do nothing. Main thread.
void initPredefinedNames();
// The name's script string, not retained; null for an index outside the table.
JSStringRef predefinedName(int index);
// The name's UTF-8 text; "" for an index outside the table.
const char* predefinedNameText(int index);

}  // namespace larch::jsc
