#pragma once

#include <string_view>

namespace pixtrace {

// What follows a written item.
enum class Separator {
  none,     // the next item follows directly
  zone,     // move on to the next print zone (a multiple of 14)
  lineEnd,  // end the line
};

// Where text goes: the console or an open text file. Each destination keeps
// its column, the number of characters written since its last line end.
class Destination {
 public:
  virtual ~Destination() = default;
  int column() const { return column_; }
  virtual bool IsConsole() const = 0;
  // Writes the bytes unchanged; on the console control characters act on the
  // cursor. No fitting rule is applied here.
  virtual void Put(std::string_view text) = 0;
  // Ends the line (CR LF in a file, next screen line on the console).
  virtual void LineEnd() = 0;

 protected:
  int column_ = 0;
};

}  // namespace pixtrace
