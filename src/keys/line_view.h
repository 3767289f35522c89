#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "keys/line_edit.h"
#include "os/platform.h"
#include "text/console.h"

namespace pixtrace {

// The line being edited as the terminal shows it, behind the prompt the
// console wrote, at the terminal's real width: a long line wraps over
// several rows. Positions count terminal cells from the start of the
// prompt's row, so every refresh can go back to where the line begins and
// write it anew; each refresh is one write. Without a terminal to draw on
// nothing is shown.
class LineView {
 public:
  LineView(Platform& platform, Console& console);

  // Shows `line` and its cursor.
  void Show(const LineEdit& line);
  // The terminal's width changed: the prompt and the line again.
  void Redraw(const LineEdit& line);
  // Lists `names` under the line, then the prompt and the line again.
  void List(const std::vector<std::string>& names, const LineEdit& line);
  // Enter: the cursor to the start of the row after the line.
  void Finish(const LineEdit& line);
  // Takes the line off the screen again (the transcript shows it instead).
  void Erase();
  void Beep();

 private:
  int CellsOf(const std::string& text, std::size_t count) const;
  int OffsetOf(const std::string& text, std::size_t count) const {
    return start_ + CellsOf(text, count);
  }
  // The cursor to a cell offset already on the screen.
  void MoveTo(std::string& out, int offset);
  void Render(std::string& out, const LineEdit& line);
  // Writes the prompt and, after it, the line from the current row on.
  void Restart(std::string& out, const LineEdit& line);
  void Begin(std::string& out);
  void Send(const std::string& out);

  Platform& platform_;
  Console& console_;
  std::string prompt_;  // the console's line before the edited one
  int width_;
  bool startedOnNewRow_ = false;  // the prompt filled the 80 columns
  int start_ = 0;                 // the cell where the line begins
  int row_ = 0;                   // where the terminal's cursor is
  int column_ = 0;
  std::string shown_;
};

// A beep on the terminal the line editor draws on, or in the console's
// output when there is none.
void BeepOnTerminal(Platform& platform, Console& console);

}  // namespace pixtrace
