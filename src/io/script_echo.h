#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os/platform.h"

namespace pixtrace {

// Where a writer's coordinate fields come from: the field of `index` is
// value(index, scale) plus `shift`, formatted as a coordinate field (what
// a FieldTable of these gives).
struct FieldSource {
  double (*value)(int32_t index, float scale) = nullptr;
  float scale = 0.0f;
  double shift = 0;
};

// Lines a writer hands to the echo as what they are made of instead of as
// their bytes: for each pair (i, j), in order, the line `head`, the field
// of i from `first`, `middle`, the field of j from `second`, `tail`, and
// CR LF. The bytes of these lines still reach the file; the echo is told
// where they lie instead of being given them.
struct HandedLines {
  std::string head, middle, tail;
  FieldSource first, second;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  // Or, in place of `pairs`, the marks they are found in, `count` pairs
  // (a row's runs or a column's rows are some thirty times the words of
  // their marks, and the readers' threads find them apart).
  enum class Marks : uint8_t {
    none,
    rowRuns,     // (start, end) of each run of a row `width` wide (RowChanges)
    columnRows,  // (row, row) of each set bit of a column (ColumnRows)
  };
  Marks marks = Marks::none;
  std::vector<uint64_t> words;
  int32_t width = 0;
  std::size_t count = 0;
  bool broken = false;  // the writer failed among them: what they are is not known

  std::size_t Count() const { return marks == Marks::none ? pairs.size() : count; }
};

// Receives a copy of every byte that reached a script's file, in order and
// in pieces of any size, so that the script can be drawn as it is written
// (the preview of a conversion) without reading the file back.
class ScriptEcho {
 public:
  virtual ~ScriptEcho() = default;
  virtual void Echo(const char* data, std::size_t size) = 0;

  // Whether it takes lines handed over (HandOver): a writer that would
  // hand lines over writes them as bytes only where it does not.
  virtual bool TakesHandedLines() const { return false; }
  // The lines from byte `begin` of the script (counted from its first
  // byte, at a line start) up to byte `end` are `lines`: Echo is not given
  // those bytes. Called once the lines are written to the file's buffer;
  // `begin` is told before the first of them is written (StartHandOver),
  // so that the bytes given to the file meanwhile are known to be theirs.
  virtual void StartHandOver(uint64_t /*begin*/) {}
  virtual void HandOver(uint64_t /*end*/, HandedLines&& /*lines*/) {}
};

// `file` with every byte written to it successfully echoed to `echo`.
std::unique_ptr<OutputFile> Echoed(std::unique_ptr<OutputFile> file, ScriptEcho& echo);

}  // namespace pixtrace
