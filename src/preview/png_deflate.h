#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pixtrace {

// The functions of zlib the pieces are deflated with, loaded beside libpng.
struct ZlibApi {
  decltype(&::deflateInit2_) deflateInit2_;
  decltype(&::deflate) deflate;
  decltype(&::deflateEnd) deflateEnd;
  decltype(&::deflateBound) deflateBound;
  decltype(&::adler32) adler32;
  decltype(&::adler32_combine) adler32_combine;
};

// A PNG's image data as one zlib stream, deflated a piece at a time on
// threads of its own while the next pieces are filled: each piece a raw
// deflate stream of its own at zlib's fastest level, ended on a byte
// boundary (a sync flush; the last one finished), so that the pieces in
// order after the zlib header, with their checksums combined behind them,
// are the stream. Which bytes make a piece is the caller's, so the stream
// is the same on any number of threads, also on none (where no thread can
// be started each piece is deflated as it is given). Where a filler is
// given, a piece's bytes are filled by it on the thread that deflates it.
class PngDeflate {
 public:
  // Fills piece `index` (0 on) into `raw` (empty, its room reserved); may
  // be called on any of the threads, for pieces in any order.
  using Filler = std::function<void(uint64_t index, std::vector<uint8_t>& raw)>;

  struct Piece {
    std::vector<uint8_t> raw;  // the bytes to deflate
    std::unique_ptr<Bytef[]> out;
    std::size_t outSize = 0, outRoom = 0;
    uLong adler = 0;
    bool last = false;
    bool done = false;
    bool failed = false;        // no memory to deflate it
    bool shortOfRoom = false;   // no memory to fill it
    std::exception_ptr thrown;  // what filling it threw
  };

  PngDeflate(const ZlibApi& zlib, int threads, Filler filler = {});
  ~PngDeflate();
  PngDeflate(const PngDeflate&) = delete;
  PngDeflate& operator=(const PngDeflate&) = delete;

  // Whether every piece is given or held: Next frees one.
  bool Full() const { return given_ - taken_ + (holding_ ? 1 : 0) >= pieces_.size(); }
  // The next piece's bytes to fill (empty, room for `bytes` reserved),
  // where not Full(); then Give (with a filler, they are left to it).
  std::vector<uint8_t>& Fill(std::size_t bytes);
  // Hands the piece filled over to be deflated (with a filler, to be
  // filled and deflated); `last` ends the stream.
  void Give(bool last);
  // The next piece's part of the zlib stream in order (the first with the
  // header, the last with the checksum), valid until the next call; null
  // when every piece given was taken, or, without `wait`, when the next
  // one is not deflated yet. Throws std::bad_alloc where there was no
  // memory to deflate it, and what the filler threw where it threw.
  const Piece* Next(bool wait);

 private:
  bool Deflate(Piece& piece, bool first);
  void FillAndDeflate(Piece& piece, uint64_t index);
  void Run();

  const ZlibApi& zlib_;
  Filler filler_;
  std::vector<Piece> pieces_;  // in turn: piece k in pieces_[k % size]
  uint64_t given_ = 0, started_ = 0, taken_ = 0;
  bool holding_ = false;  // the piece taken last is still the caller's
  uLong adler_ = 1;       // of the pieces taken
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable work_, done_;  // for the threads, for the caller
  std::vector<std::thread> threads_;
};

}  // namespace pixtrace
