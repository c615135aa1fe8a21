// The maximum-length cut, at whole characters.
#include "engine/services/textinput/max_length_cut.h"

#include "engine/core/text_utils.h"
#include "engine/services/textinput/editable_view.h"

namespace larch {

// Limits a view's text by UTF-16 units, backing off to a whole character. With maxLength 5, four
// letters and a surrogate pair (6 units) become the four letters.
std::u16string cutToMaxLength(EditableView& view, int maxLength) {
    const std::u16string& text = view.text();
    const bool composing = view.markedRange().has_value();
    if (maxLength < 0 || text.size() <= static_cast<size_t>(maxLength)) return text;
    std::u16string cut = truncateAtComposedCharacter(text, static_cast<size_t>(maxLength));
    if (cut.size() != text.size() && !composing) view.setText(cut);
    return cut;
}

}  // namespace larch
