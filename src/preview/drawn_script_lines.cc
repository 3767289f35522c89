/*
 * Turns a batch of handed-over lines, which share the text around two varying fields, into shapes
 * for a parser without writing each line out. The batch's first line is built as text and its
 * layout found. Later lines then change just two values of one shape, taken from tables that stay
 * with the reader from one batch to the next. A line that cannot go this way is built as text and
 * parsed like any other.
 */
#include "preview/drawn_script_lines.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "preview/line_reader.h"
#include "script/marked_pairs.h"

namespace pixtrace {

HandedLineReader::Fields::Fields(const FieldSource& from) : source(from), table(from.value) {
  table.Use(from.scale, from.shift);
}

// Formats the index as the script would and reads that text back, so the value is the one its text
// gives. An index outside 0 to kLastIndex is worked out anew on each call.
bool HandedLineReader::Fields::Read(int32_t index, double& value) {
  const bool kept = index >= 0 && index <= FieldTable::kLastIndex;
  const auto at = static_cast<std::size_t>(kept ? index : 0);
  char field[32];
  const bool read = table.Append(field, index) == static_cast<int>(kProgramFieldSize) &&
                    ProgramFieldValue(field, value);
  if (kept) {
    if (at >= state.size()) {
      // Grown with the largest index, so a small picture keeps small tables.
      const std::size_t size =
          std::min<std::size_t>(std::max(at + 1, 2 * state.size()), FieldTable::kLastIndex + 1);
      values.resize(size);
      state.resize(size);
    }
    values[at] = value;
    // 1 marks a value that can be used, 2 a field that was tried and refused; entries added by the
    // resize start at 0.
    state[at] = read ? 1 : 2;
  }
  return read;
}

// Scale and shift are compared by their bits, so 0.0 and -0.0 get separate tables and a NaN still
// finds its own.
HandedLineReader::Fields& HandedLineReader::FieldsOf(const FieldSource& source,
                                                     const Fields* keep) {
  for (const std::unique_ptr<Fields>& fields : fields_)
    if (fields->source.value == source.value &&
        std::bit_cast<uint32_t>(fields->source.scale) == std::bit_cast<uint32_t>(source.scale) &&
        std::bit_cast<uint64_t>(fields->source.shift) == std::bit_cast<uint64_t>(source.shift))
      return *fields;
  // A writer's sources are few (a scale and shift each way): the oldest
  // makes room.
  constexpr std::size_t kMostSources = 4;
  if (fields_.size() == kMostSources)
    fields_.erase(fields_.begin() + (fields_.front().get() == keep ? 1 : 0));
  fields_.push_back(std::make_unique<Fields>(source));
  return *fields_.back();
}

void HandedLineReader::Build(const HandedLines& lines, Fields& first, int32_t i, Fields& second,
                             int32_t j) {
  char field[32];
  line_.assign(lines.head);
  line_.append(field, static_cast<std::size_t>(first.table.Append(field, i)));
  line_.append(lines.middle);
  line_.append(field, static_cast<std::size_t>(second.table.Append(field, j)));
  line_.append(lines.tail);
}

bool HandedLineReader::Read(const HandedLines& lines, ScriptLineParser& parser, int64_t& number,
                            int part, int parts) {
  const std::size_t count = lines.Count();
  const int64_t first = number;
  // Moves past the whole batch whatever the share, so every reading numbers later lines alike.
  number += static_cast<int64_t>(count);
  if (count == 0) return true;
  // Shares meet without gaps: 10 lines in 3 parts split at 0, 3, 6 and 10.
  const auto share = [&](int k) {
    return count * static_cast<std::size_t>(k) / static_cast<std::size_t>(parts);
  };
  const std::size_t begin = share(part), end = share(part + 1);
  // Pairs given by their marks are found here, in this thread's memory, up
  // to the end of this share.
  if (lines.marks != HandedLines::Marks::none) {
    marked_.clear();
    // At least one pair is needed even for an empty share, as the first pair gives the layout: 2
    // lines in 3 parts leave part 0 with none.
    AppendMarkedPairs(lines, std::max<std::size_t>(end, 1), marked_);
    if (marked_.size() != std::max<std::size_t>(end, 1)) return false;
  }
  const std::vector<std::pair<int32_t, int32_t>>& pairs =
      lines.marks != HandedLines::Marks::none ? marked_ : lines.pairs;
  Fields& fromFirst = FieldsOf(lines.first);
  Fields& fromSecond = FieldsOf(lines.second, &fromFirst);
  // The first line's layout is every line's where their fields are 13
  // characters too (ProgramShapeLayout): its other fields' values are
  // theirs, and the two fields of a pair give the rest.
  const auto [i0, j0] = pairs.front();
  Build(lines, fromFirst, i0, fromSecond, j0);
  double value = 0;
  const bool programFields = fromFirst.Value(i0, value) && fromSecond.Value(j0, value);
  const std::optional<ProgramShapeLayout> layout =
      programFields ? ProgramShapeLayoutOf(line_) : std::nullopt;
  ProgramShapeLine shape{};
  int firstValue = -1, secondValue = -1;
  if (layout) {
    shape.rect = layout->rect;
    const std::size_t firstAt = lines.head.size();
    const std::size_t secondAt = firstAt + kProgramFieldSize + lines.middle.size();
    bool read = true;
    for (int k = 0; k < 4; ++k) {
      read = read && ProgramFieldValue(line_.data() + layout->fields[k], shape.values[k]);
      if (layout->fields[k] == firstAt) firstValue = k;
      if (layout->fields[k] == secondAt) secondValue = k;
    }
    // One unreadable field turns the shortcut off for the batch, and each line is parsed from its
    // text.
    if (!read) firstValue = -1;
  }
  const bool byFields = firstValue >= 0 && secondValue >= 0;
  const auto read = [&](std::size_t pair) {
    const auto [i, j] = pairs[pair];
    if (byFields && fromFirst.Value(i, shape.values[firstValue]) &&
        fromSecond.Value(j, shape.values[secondValue]) && parser.Shape(shape))
      return true;
    Build(lines, fromFirst, i, fromSecond, j);
    if (line_.size() > LineReader::kLongestLine) return false;
    parser.Line(line_, first + static_cast<int64_t>(pair) + 1);
    return true;
  };
  // A later share reads the first line too, before its own: part 1 of 3 over 10 lines reads pairs
  // 0, 3, 4 and 5.
  if (begin > 0 && !read(0)) return false;
  for (std::size_t pair = begin; pair < end; ++pair)
    if (!read(pair)) return false;
  return true;
}

}  // namespace pixtrace
