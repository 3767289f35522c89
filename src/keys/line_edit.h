#pragma once

#include <cstddef>
#include <string>

namespace pixtrace {

// The line being typed and the cursor in it; no screen.
class LineEdit {
 public:
  static constexpr std::size_t kMaxLength = 255;

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }

  // Inserts at the cursor; false (nothing changed) when the line is full.
  bool Insert(char character);
  void Backspace();
  // Deletes the character under the cursor.
  void Delete();
  void MoveTo(std::size_t position);
  void Left();
  void Right();
  // The whole line replaced (a recalled answer), the cursor at its end.
  void Replace(const std::string& text);

 private:
  std::string text_;
  std::size_t cursor_ = 0;
};

}  // namespace pixtrace
