#include "preview/drawn_script.h"

#include <cstring>
#include <new>

#include "preview/line_reader.h"
#include "preview/script_fault.h"

namespace pixtrace {

void DrawnScript::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lines_;
  if (line.size() > LineReader::kLongestLine) broken_ = true;
  if (broken_) return;
  try {
    parser_.Line(line, lines_);
  } catch (const ScriptFault&) {
    broken_ = true;
  } catch (const std::bad_alloc&) {
    broken_ = true;
  }
}

void DrawnScript::Echo(const char* data, std::size_t size) {
  if (!planes_) planes_.emplace(gridOf_ ? gridOf_() : CellGrid{}, budget_);
  const char* const end = data + size;
  while (data < end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (lf == nullptr) {
      if (partial_.size() <= LineReader::kLongestLine) partial_.append(data, end);
      return;
    }
    if (partial_.empty()) {
      Line(std::string_view(data, static_cast<std::size_t>(lf - data)));
    } else {
      partial_.append(data, lf);
      Line(partial_);
      partial_.clear();
    }
    data = lf + 1;
  }
}

void DrawnScript::Finish() {
  if (partial_.empty()) return;
  Line(partial_);
  partial_.clear();
}

}  // namespace pixtrace
