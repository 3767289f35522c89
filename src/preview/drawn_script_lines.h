#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "io/script_echo.h"
#include "preview/script_reader.h"
#include "script/field_table.h"

namespace pixtrace {

// Reads the lines a writer handed over (HandedLines) into a parser, as the
// parser reads the same lines' text: the program's own shape lines from
// their fields' values, each field read once for each index, and any
// other line from its text, built as the writer built it.
class HandedLineReader {
 public:
  // Reads `lines` into `parser`, numbering them on from `number`; false
  // where a line is longer than a line may be (then nothing more is read).
  // Throws as ScriptLineParser::Line does. With `parts` readers each
  // drawing its `part` of them, all on one picture: each reads the first
  // line too, which is drawn once more, so that every parser fixes the
  // drawing's unit at the same line; the lines do nothing else to the
  // parser that the next lines depend on.
  bool Read(const HandedLines& lines, ScriptLineParser& parser, int64_t& number, int part = 0,
            int parts = 1);

 private:
  // The fields of one source, formatted by the writer's own table, and
  // their values as ReadProgramShape reads them, for each index once.
  struct Fields {
    explicit Fields(const FieldSource& from);
    // The value of the field of `index`, where it is a program field.
    bool Value(int32_t index, double& value) {
      const auto at = static_cast<std::size_t>(index);
      if (index >= 0 && at < state.size() && state[at] != 0) {
        value = values[at];
        return state[at] == 1;
      }
      return Read(index, value);
    }
    // The same, for a field not read yet.
    bool Read(int32_t index, double& value);
    FieldSource source;
    FieldTable table;
    std::vector<double> values;
    std::vector<uint8_t> state;  // 0: not read yet, 1: a value, 2: none
  };
  // The fields of `source`, made where they are not kept yet (in place of
  // the oldest kept but `keep`).
  Fields& FieldsOf(const FieldSource& source, const Fields* keep = nullptr);
  // The line of the pair (i, j) in line_.
  void Build(const HandedLines& lines, Fields& first, int32_t i, Fields& second, int32_t j);

  std::vector<std::unique_ptr<Fields>> fields_;
  std::vector<std::pair<int32_t, int32_t>> marked_;  // the pairs of lines given by marks
  std::string line_;
};

}  // namespace pixtrace
