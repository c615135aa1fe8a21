// The maximum-length cut of the single-line box and the keyboard bar's fields.
#pragma once

#include <string>

namespace larch {

class EditableView;

// The view's text cut to maxLength UTF-16 units (maxLength < 0: no limit) without splitting a
// user-perceived character. The cut text is written back into the view only when the length
// changed and the input method is not composing; it is returned either way.
std::u16string cutToMaxLength(EditableView& view, int maxLength);

}  // namespace larch
