/*
 * Feed splits the bytes into control characters, CSI sequences and printable characters, which Csi
 * and Put apply to a grid of cells around one cursor. Cursor, cells, beep count and SGR list
 * persist from one Feed to the next, so output can be given in pieces and the window resized
 * between them. A piece must not end inside a sequence or a UTF-8 character, since no partial
 * input is carried over. Lines builds its text from the cells at each call.
 */
#pragma once

// A small terminal emulator for the tests: renders what the program wrote
// to a pseudo-terminal into screen lines, so that tests see what a person
// sees (text overwritten in place, cursor moves, erased lines), and lists
// the SGR attribute sequences.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace pixtrace::testing {

class Screen {
 public:
  explicit Screen(const std::string& bytes, int width = 80) : width_(width) {
    lines_.emplace_back();
    Feed(bytes);
  }

  // The window made `width` columns wide: rows are cut there, nothing is
  // wrapped again, and the cursor stays in its row.
  void Resize(int width) {
    width_ = width;
    for (auto& cells : lines_)
      if (static_cast<int>(cells.size()) > width_) cells.resize(static_cast<size_t>(width_));
    // Keeps the cursor inside the new width: from column 79, a window 40 wide puts it at 39.
    column_ = std::min(column_, width_ - 1);
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      // An escape byte not followed by '[' is skipped alone, and the bytes after it are handled as
      // usual.
      if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                    bytes[j] == ';' || bytes[j] == '?'))
          params += bytes[j++];
        // No final byte came, so the unfinished sequence is dropped.
        if (j >= bytes.size()) break;
        Csi(params, bytes[j]);
        i = j;
      } else if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        NewLine();
      } else if (c == '\b') {
        if (column_ > 0) --column_;
      } else if (c == 7) {
        ++beeps_;
      } else if (c >= 0x20 && (c < 0x80 || c >= 0xC0)) {
        // One character: an ASCII byte or a UTF-8 sequence.
        std::string ch(1, static_cast<char>(c));
        // Takes the continuation bytes (10xxxxxx) along, so a multi-byte character fills one cell
        // and moves the cursor one column.
        while (c >= 0xC0 && i + 1 < bytes.size() &&
               (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80)
          ch += bytes[++i];
        Put(ch);
      }
    }
  }

  int row() const { return row_; }
  int column() const { return column_; }

  // The screen's lines, trailing blanks removed.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& cells : lines_) {
      std::string line;
      // Cells that the cursor skipped over are empty strings and count as blanks.
      for (const auto& cell : cells) line += cell.empty() ? " " : cell;
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  bool HasLine(const std::string& text) const {
    auto lines = Lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  const std::vector<std::string>& sgr() const { return sgr_; }
  int beeps() const { return beeps_; }

 private:
  void NewLine() {
    ++row_;
    column_ = 0;
    while (static_cast<int>(lines_.size()) <= row_) lines_.emplace_back();
  }
  void Put(const std::string& ch) {
    // The wrap waits for the next character: at width 80 the 80th leaves `column_` at 80, and a
    // carriage return then still goes to the start of the same row.
    if (column_ >= width_) NewLine();
    auto& cells = lines_[static_cast<size_t>(row_)];
    if (static_cast<int>(cells.size()) <= column_) cells.resize(static_cast<size_t>(column_) + 1);
    cells[static_cast<size_t>(column_)] = ch;
    ++column_;
  }
  void Csi(const std::string& params, char command) {
    // Only the first number counts, so "3;7" gives 3. A missing or private ('?') parameter gives
    // 0, which the cursor moves raise to 1.
    int n = params.empty() || params[0] == '?' ? 0 : std::atoi(params.c_str());
    auto& cells = lines_[static_cast<size_t>(row_)];
    switch (command) {
      case 'm': sgr_.push_back(params); break;
      // The sequence counts columns from 1, `column_` from 0: 5 gives column 4.
      case 'G': column_ = std::max(n, 1) - 1; break;
      case 'C': column_ += std::max(n, 1); break;
      case 'D': column_ = std::max(0, column_ - std::max(n, 1)); break;
      case 'A': row_ = std::max(0, row_ - std::max(n, 1)); break;
      case 'B':
        for (int k = 0; k < std::max(n, 1); ++k) {
          // NewLine adds the row if needed but also returns to column 0, so the column is put
          // back.
          int c = column_;
          NewLine();
          column_ = c;
        }
        break;
      case 'K':
        // Erases from the cursor to the end of the line; the cursor itself stays put for both
        // forms.
        if (n == 0 && static_cast<int>(cells.size()) > column_)
          cells.resize(static_cast<size_t>(column_));
        if (n == 2) cells.clear();
        break;
      case 'H':
        row_ = 0;
        column_ = 0;
        break;
      case 'J':
        if (n == 2 || n == 3) {
          lines_.assign(1, {});
          row_ = 0;
          column_ = 0;
        }
        if (n == 0) {
          // `lines_` always holds the cursor's row, so this only drops the rows below it and
          // `cells` remains valid.
          lines_.resize(static_cast<size_t>(row_) + 1);
          if (static_cast<int>(cells.size()) > column_) cells.resize(static_cast<size_t>(column_));
        }
        break;
      default: break;
    }
  }

  int width_;
  int row_ = 0;
  int column_ = 0;
  int beeps_ = 0;
  // One string for each cell, indexed by row and column; rows grow only as far as they are
  // written.
  std::vector<std::vector<std::string>> lines_;
  std::vector<std::string> sgr_;
};

// Whether one SGR sequence sets all of `codes` (e.g. {"5", "91"}).
inline bool SgrHas(const std::string& params, std::initializer_list<const char*> codes) {
  std::vector<std::string> parts;
  std::string part;
  // The added ';' closes the last part. "0;91" splits into "0" and "91", and whole parts are
  // compared, so code "1" is not found in it.
  for (char c : params + ";") {
    if (c == ';') {
      parts.push_back(part);
      part.clear();
    } else
      part += c;
  }
  for (const char* code : codes)
    if (std::find(parts.begin(), parts.end(), code) == parts.end()) return false;
  return true;
}

}  // namespace pixtrace::testing
