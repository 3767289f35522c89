#include "trace/cell_spread.h"

#include <algorithm>
#include <cmath>

#include "trace/packed_row.h"

namespace pixtrace {

namespace {

// The single-precision scales are off by up to 6e-8 of their value.
constexpr double kWithinTolerance = 1e-6;

// out[c] = in[c - shift] for shift > 0, in[c + |shift|] for shift < 0; the
// cells from outside the words are 0.
void Shifted(const std::vector<uint64_t>& in, int64_t shift, std::vector<uint64_t>& out) {
  const std::size_t n = in.size();
  const std::size_t words = static_cast<std::size_t>(std::llabs(shift)) / 64;
  const int bits = static_cast<int>(std::llabs(shift) % 64);
  for (std::size_t w = 0; w < n; ++w) {
    uint64_t value = 0;
    if (shift > 0) {
      if (w >= words) {
        const std::size_t from = w - words;
        value = in[from] << bits;
        if (bits != 0 && from >= 1) value |= in[from - 1] >> (64 - bits);
      }
    } else {
      const std::size_t from = w + words;
      if (from < n) {
        value = in[from] >> bits;
        if (bits != 0 && from + 1 < n) value |= in[from + 1] << (64 - bits);
      }
    }
    out[w] = value;
  }
}

}  // namespace

CellSpread::CellSpread(double distance, double scaleX, double scaleY, int32_t width, int32_t height)
    : grows_(distance >= 0), width_(width), words_(WordsForColumns(width)) {
  const double reach = std::fabs(distance) * (1 + kWithinTolerance);
  // No reach beyond the picture changes a cell.
  const auto rows = static_cast<int32_t>(
      std::min<double>(std::floor(reach / scaleY), std::max<int32_t>(height, 0)));
  for (int32_t dy = 0; dy <= rows; ++dy) {
    const double across = reach * reach - (dy * scaleY) * (dy * scaleY);
    const double columns = across <= 0 ? 0 : std::floor(std::sqrt(across) / scaleX);
    columnReach_.push_back(static_cast<int32_t>(std::min<double>(columns, std::max(width, 0))));
  }
  spread_.resize(words_);
  shifted_.resize(words_);
}

void CellSpread::SpreadAlong(const uint64_t* row, int32_t reach) {
  std::copy(row, row + words_, spread_.begin());
  // The cells spread to [c - done, c + done]; each step adds at most
  // 2 * done + 1 so that the covered columns stay contiguous.
  for (int64_t done = 0; done < reach;) {
    const int64_t step = std::min<int64_t>(2 * done + 1, reach - done);
    for (const int64_t shift : {step, -step}) {
      Shifted(spread_, shift, shifted_);
      for (std::size_t w = 0; w < words_; ++w) {
        if (grows_) {
          spread_[w] |= shifted_[w];
        } else {
          spread_[w] &= shifted_[w];
        }
      }
    }
    done += step;
  }
}

void CellSpread::Apply(std::span<const uint64_t* const> window, std::span<uint64_t> out) {
  const int32_t rows = rowReach();
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(words_),
            grows_ ? uint64_t{0} : ~uint64_t{0});
  for (int32_t dy = -rows; dy <= rows; ++dy) {
    const uint64_t* row = window[static_cast<std::size_t>(dy + rows)];
    if (row == nullptr) {
      // A cell outside the picture is not drawn: no grow from it, and no
      // cell that reaches it survives a shrink.
      if (grows_) continue;
      std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(words_), 0);
      return;
    }
    SpreadAlong(row, columnReach_[static_cast<std::size_t>(std::abs(dy))]);
    for (std::size_t w = 0; w < words_; ++w) {
      if (grows_) {
        out[w] |= spread_[w];
      } else {
        out[w] &= spread_[w];
      }
    }
  }
  ClearBeyondWidth(out.first(words_), width_);
}

}  // namespace pixtrace
