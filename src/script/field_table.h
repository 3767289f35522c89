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
      if (IsShort(entry.size)) {
        std::memcpy(out, &entry, sizeof entry);  // one fixed-size copy
        return entry.size;
      }
      if (entry.size == kWide) {
        const WideEntry& wide = wide_[static_cast<std::size_t>(index)];
        std::memcpy(out, &wide, sizeof wide);
        return wide.size;
      }
    }
    return Fill(out, index);
  }
  // The fields kept so far, for a writer that copies many of them in a row
  // (see Short). They move when Append formats one.
  struct Kept {
    const char* fields = nullptr;
    std::size_t count = 0;
  };
  Kept KeptFields() const {
    return {reinterpret_cast<const char*>(entries_.data()), entries_.size()};
  }
  // A kept field's bytes: its text, then room up to kShortRoom.
  static constexpr std::size_t kShortRoom = 16;
  // The slot of `index` among the kept fields, or null beyond them. A slot
  // holds a short field (kShortRoom bytes, its text first) where IsShort of
  // its SlotSize, the field's length; else Append must give the field (not
  // formatted yet, or wider than a short field).
  static const char* Slot(const Kept& kept, int32_t index) {
    if (static_cast<std::size_t>(static_cast<uint32_t>(index)) >= kept.count) return nullptr;
    return kept.fields + static_cast<std::size_t>(index) * sizeof(Entry);
  }
  static unsigned char SlotSize(const char* slot) {
    return static_cast<unsigned char>(slot[sizeof(Entry) - 1]);
  }
  static bool IsShort(unsigned char size) {
    return static_cast<unsigned char>(size - 1) < sizeof(Entry::text);
  }
  // The field of `index` where `kept` holds it short, or null.
  static const char* Short(const Kept& kept, int32_t index) {
    const char* slot = Slot(kept, index);
    return slot != nullptr && IsShort(SlotSize(slot)) ? slot : nullptr;
  }
  // Append for a writer that holds `kept`: the field of `index` copied from
  // the kept fields where they hold it, else given by Append and `kept`
  // taken again. `out` has room for 32.
  std::size_t AppendKept(char* out, int32_t index, Kept& kept) {
    if (const char* field = Short(kept, index)) {
      std::memcpy(out, field, kShortRoom);
      return SlotSize(field);
    }
    const auto size = static_cast<std::size_t>(Append(out, index));
    kept = KeptFields();
    return size;
  }
  // Whether a field it gave held the overflow mark "%".
  bool marked() const { return marked_; }

 private:
  // A field of up to 15 characters is kept in its entry (most are 13, so
  // a line's two X fields are two 16-byte loads); a wider one, which only
  // an overflowed value gives, in the wide entry of its index.
  struct Entry {
    char text[15];
    unsigned char size;  // 0 while not formatted, kWide when in wide_
  };
  static_assert(sizeof(Entry) == kShortRoom);
  struct WideEntry {
    char text[31];
    unsigned char size;
  };
  static_assert(sizeof(WideEntry) == 32);
  static constexpr unsigned char kWide = 0xFF;
  int Fill(char* out, int32_t index);

  Value value_;
  float scale_ = 0.0f;
  uint32_t scaleBits_ = 0;
  double shift_ = 0;
  bool used_ = false;
  bool marked_ = false;
  std::vector<Entry> entries_;
  std::vector<WideEntry> wide_;  // grown up to the last wide index only
};

}  // namespace pixtrace
