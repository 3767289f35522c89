#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pixtrace {

// The CoordField texts of value(index, scale) for the indices 0..kLastIndex,
// each formatted by AppendCoordField the first time it is asked for and
// copied after that. A script's coordinates depend only on a column or row
// and one scale, so most of them repeat many times; a shift (where the
// drawing is placed) is added to every value. The table holds one scale and
// shift at a time and starts over when another is used.
class FieldTable {
 public:
  using Value = double (*)(int32_t index, float scale);
  static constexpr int32_t kLastIndex = 32768;  // the grid's columns reach 32767 + 1

  explicit FieldTable(Value value) : value_(value) {}

  // Makes the table that of `scale`, every value plus `shift` (none: the
  // values exactly as `value` gives them).
  void Use(float scale, double shift = 0);
  // Room for the fields of the indices 0..lastIndex (at most kLastIndex),
  // so that the table grows up to them in place: no field is copied to a
  // larger table, and no page is touched twice.
  void Reserve(int32_t lastIndex);
  // Writes the field of value(index, scale) at `out`, which has room for 32
  // characters, and returns its length: exactly what AppendCoordField gives.
  int Append(char* out, int32_t index) {
    if (index >= 0 && static_cast<std::size_t>(index) < entries_.size()) {
      const Entry& entry = entries_[static_cast<std::size_t>(index)];
      if (entry.size != 0) {
        std::memcpy(out, &entry, sizeof entry);  // one fixed-size copy
        return entry.size;
      }
    }
    return Fill(out, index);
  }
  // The fields kept so far, for a writer that copies many of them in a row:
  // the field of index i (i < count) is the 32 bytes at fields + 32 i, its
  // length in the last of them, 0 while not formatted (then Append formats
  // it, and the kept fields may move).
  struct Kept {
    const char* fields = nullptr;
    std::size_t count = 0;
  };
  Kept KeptFields() const {
    return {reinterpret_cast<const char*>(entries_.data()), entries_.size()};
  }
  // Append for a writer that holds `kept`: the field of `index` copied from
  // the kept fields where it is formatted, else formatted by Append and
  // `kept` taken again (the fields may have moved). `out` has room for 32.
  std::size_t AppendKept(char* out, int32_t index, Kept& kept) {
    if (static_cast<std::size_t>(index) < kept.count) {
      const char* at = kept.fields + static_cast<std::size_t>(index) * sizeof(Entry);
      const auto size = static_cast<unsigned char>(at[sizeof(Entry) - 1]);
      if (size != 0) {
        // Most fields take half their room: one move instead of two.
        if (size <= sizeof(Entry) / 2) {
          std::memcpy(out, at, sizeof(Entry) / 2);
        } else {
          std::memcpy(out, at, sizeof(Entry));
        }
        return size;
      }
    }
    const auto size = static_cast<std::size_t>(Append(out, index));
    kept = KeptFields();
    return size;
  }
  // Whether a field it gave held the overflow mark "%".
  bool marked() const { return marked_; }

 private:
  struct Entry {
    char text[31];
    unsigned char size;  // 0 while not formatted
  };
  static_assert(sizeof(Entry) == 32);
  int Fill(char* out, int32_t index);

  Value value_;
  float scale_ = 0.0f;
  uint32_t scaleBits_ = 0;
  double shift_ = 0;
  bool used_ = false;
  bool marked_ = false;
  std::vector<Entry> entries_;
};

}  // namespace pixtrace
