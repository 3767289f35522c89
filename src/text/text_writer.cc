#include "text/text_writer.h"

#include <string>

#include "text/console.h"
#include "text/number_format.h"

namespace pixtrace {

namespace {

constexpr int kWidth = Console::kWidth;
constexpr int kZoneWidth = 14;

// On the console an item that does not fit the rest of the line, where the
// line already holds something, begins a new line.
void FitOnLine(Destination& out, size_t length) {
  if (!out.IsConsole() || out.column() == 0) return;
  int rest = kWidth - out.column();
  if (rest < 0 || length > static_cast<size_t>(rest)) out.LineEnd();
}

void WriteItem(Destination& out, std::string_view item, Separator separator) {
  FitOnLine(out, item.size());
  out.Put(item);
  WriteSeparator(out, separator);
}

}  // namespace

void WriteText(Destination& out, std::string_view text, Separator separator) {
  WriteItem(out, text, separator);
}

void WriteNumber(Destination& out, int32_t number, Separator separator) {
  WriteItem(out, ListForm(number), separator);
}

void WriteNumber(Destination& out, float number, Separator separator) {
  WriteItem(out, ListForm(number), separator);
}

void WriteFormatted(Destination& out, std::string_view formatText, double value,
                    Separator separator) {
  out.Put(FormatNumber(formatText, value));
  WriteSeparator(out, separator);
}

void WriteFormatted(Destination& out, std::string_view formatText, std::string_view text,
                    Separator separator) {
  out.Put(FormatText(formatText, text));
  WriteSeparator(out, separator);
}

void WriteSeparator(Destination& out, Separator separator) {
  switch (separator) {
    case Separator::none: return;
    case Separator::lineEnd: out.LineEnd(); return;
    case Separator::zone: {
      int column = out.column();
      int blanks = kZoneWidth - column % kZoneWidth;
      // On the console a zone needs its own 14 columns after it.
      if (out.IsConsole() && column + blanks + kZoneWidth > kWidth) {
        out.LineEnd();
      } else {
        out.Put(std::string(static_cast<size_t>(blanks), ' '));
      }
      return;
    }
  }
}

}  // namespace pixtrace
