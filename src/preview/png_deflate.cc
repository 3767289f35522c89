#include "preview/png_deflate.h"

#include <new>
#include <system_error>
#include <utility>

namespace pixtrace {
namespace {

// The zlib header of a stream of a 32 KiB window at the fastest level.
constexpr Bytef kZlibHeader[2] = {0x78, 0x01};
constexpr std::size_t kAdlerBytes = 4;

}  // namespace

PngDeflate::PngDeflate(const ZlibApi& zlib, int threads, Filler filler)
    : zlib_(zlib), filler_(std::move(filler)), pieces_(static_cast<std::size_t>(threads) + 2) {
  try {
    for (int k = 0; k < threads; ++k) threads_.emplace_back([this] { Run(); });
  } catch (const std::system_error&) {
  }  // fewer threads, or none: the rest is deflated as it is given
}

PngDeflate::~PngDeflate() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::vector<uint8_t>& PngDeflate::Fill(std::size_t bytes) {
  // No thread uses a piece that is neither given nor held.
  Piece& piece = pieces_[given_ % pieces_.size()];
  piece.raw.clear();
  piece.raw.reserve(bytes);
  return piece.raw;
}

void PngDeflate::Give(bool last) {
  Piece& piece = pieces_[given_ % pieces_.size()];
  piece.last = last;
  piece.done = false;
  if (threads_.empty()) {
    FillAndDeflate(piece, given_);
    const std::lock_guard lock(mutex_);
    piece.done = true;
    ++given_;
    ++started_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    ++given_;
  }
  work_.notify_one();
}

const PngDeflate::Piece* PngDeflate::Next(bool wait) {
  std::unique_lock lock(mutex_);
  holding_ = false;
  if (taken_ == given_) return nullptr;
  Piece& piece = pieces_[taken_ % pieces_.size()];
  if (!piece.done) {
    if (!wait) return nullptr;
    done_.wait(lock, [&] { return piece.done; });
  }
  const bool first = taken_ == 0;
  ++taken_;
  holding_ = true;
  lock.unlock();
  if (piece.thrown) std::rethrow_exception(piece.thrown);
  // A thread's allocations can fail where the caller's do not (a tight
  // address space has no room for another malloc arena): such a piece is
  // filled and deflated again here before the memory counts as short.
  if (piece.shortOfRoom && !threads_.empty()) {
    piece.raw.clear();
    filler_(taken_ - 1, piece.raw);
    piece.shortOfRoom = false;
    piece.failed = true;
  }
  if (piece.shortOfRoom || (piece.failed && (threads_.empty() || !Deflate(piece, first))))
    throw std::bad_alloc();
  adler_ = zlib_.adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.raw.size()));
  if (piece.last) {
    for (std::size_t k = 0; k < kAdlerBytes; ++k)
      piece.out[piece.outSize++] = static_cast<Bytef>(adler_ >> (8 * (kAdlerBytes - 1 - k)));
  }
  return &piece;
}

// Deflates the piece into its own raw stream, behind the header where it
// is the first, with room for the checksum where it is the last; false
// where there was no memory for it.
bool PngDeflate::Deflate(Piece& piece, bool first) {
  z_stream stream{};
  if (zlib_.deflateInit2_(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                          static_cast<int>(sizeof(z_stream))) != Z_OK)
    return false;
  // Room for all of it at once: the bound, the sync flush's empty block,
  // the header and the checksum.
  const std::size_t room =
      zlib_.deflateBound(&stream, static_cast<uLong>(piece.raw.size())) + 16 + kAdlerBytes;
  if (piece.outRoom < room) {
    piece.out.reset(new (std::nothrow) Bytef[room]);
    piece.outRoom = piece.out != nullptr ? room : 0;
  }
  if (piece.out == nullptr) {
    zlib_.deflateEnd(&stream);
    return false;
  }
  std::size_t at = 0;
  if (first)
    for (const Bytef byte : kZlibHeader) piece.out[at++] = byte;
  stream.next_in = piece.raw.data();
  stream.avail_in = static_cast<uInt>(piece.raw.size());
  stream.next_out = piece.out.get() + at;
  stream.avail_out = static_cast<uInt>(room - at - kAdlerBytes);
  const int status = zlib_.deflate(&stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool whole = stream.avail_in == 0 && (piece.last ? status == Z_STREAM_END : status == Z_OK);
  piece.outSize = room - kAdlerBytes - stream.avail_out;
  zlib_.deflateEnd(&stream);
  piece.adler = zlib_.adler32(zlib_.adler32(0, nullptr, 0), piece.raw.data(),
                              static_cast<uInt>(piece.raw.size()));
  return whole;
}

// Fills the piece where a filler does, and deflates it; what is wrong is
// left in the piece for Next.
void PngDeflate::FillAndDeflate(Piece& piece, uint64_t index) {
  piece.failed = piece.shortOfRoom = false;
  piece.thrown = nullptr;
  if (filler_) {
    try {
      filler_(index, piece.raw);
    } catch (const std::bad_alloc&) {
      piece.shortOfRoom = true;
      return;
    } catch (...) {
      piece.thrown = std::current_exception();
      return;
    }
  }
  piece.failed = !Deflate(piece, index == 0);
}

void PngDeflate::Run() {
  for (;;) {
    std::unique_lock lock(mutex_);
    work_.wait(lock, [&] { return stop_ || started_ < given_; });
    if (stop_) return;
    const uint64_t index = started_++;
    Piece& piece = pieces_[index % pieces_.size()];
    lock.unlock();
    FillAndDeflate(piece, index);
    lock.lock();
    piece.done = true;
    lock.unlock();
    done_.notify_all();
  }
}

}  // namespace pixtrace
