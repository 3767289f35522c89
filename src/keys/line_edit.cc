/*
 * Edits a bounded string around a cursor that each operation keeps between 0 and the text's
 * length, so inserting and erasing at it stay in range.
 */
#include "keys/line_edit.h"

#include <algorithm>

namespace pixtrace {

bool LineEdit::Insert(char character) {
  if (text_.size() >= kMaxLength) return false;
  text_.insert(cursor_, 1, character);
  ++cursor_;
  return true;
}

void LineEdit::Backspace() {
  if (cursor_ == 0) return;
  text_.erase(--cursor_, 1);
}

void LineEdit::Delete() {
  if (cursor_ < text_.size()) text_.erase(cursor_, 1);
}

void LineEdit::MoveTo(std::size_t position) { cursor_ = std::min(position, text_.size()); }

void LineEdit::Left() {
  if (cursor_ > 0) --cursor_;
}

// At the end of the line MoveTo clamps the step, so the cursor stays put.
void LineEdit::Right() { MoveTo(cursor_ + 1); }

void LineEdit::Replace(const std::string& text) {
  text_ = text.substr(0, kMaxLength);
  cursor_ = text_.size();
}

}  // namespace pixtrace
