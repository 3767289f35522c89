/*
 * Decodes PNG rows through libpng functions that are loaded at run time. Opening reads the header
 * into the facts, palette and colour key, then fixes the row layout; ReadRow decodes a row and
 * converts it to palette indexes or to colours over white. An interlaced picture is decoded whole
 * on the first ReadRow. Errors take a detour: libpng's callbacks note them in a thread-local
 * context and jump back to a small wrapper, which returns false, and Check turns that into an
 * exception.
 */
#include "picture/png_reader.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "picture/brightness.h"
#include "picture/format_library.h"
#include "picture/picture_fault.h"
#include "picture/picture_input.h"

namespace pixtrace {

namespace {

// The functions of libpng the reader calls.
struct PngApi {
  // decltype takes only the types from png.h, so the program needs no link to libpng.
  decltype(&::png_create_read_struct) create_read_struct;
  decltype(&::png_create_info_struct) create_info_struct;
  decltype(&::png_destroy_read_struct) destroy_read_struct;
  decltype(&::png_set_read_fn) set_read_fn;
  decltype(&::png_get_io_ptr) get_io_ptr;
  decltype(&::png_get_error_ptr) get_error_ptr;
  decltype(&::png_set_longjmp_fn) set_longjmp_fn;
  decltype(&::png_longjmp) longjmp;
  decltype(&::png_set_user_limits) set_user_limits;
  decltype(&::png_set_chunk_malloc_max) set_chunk_malloc_max;
  decltype(&::png_read_info) read_info;
  decltype(&::png_get_IHDR) get_IHDR;
  decltype(&::png_get_valid) get_valid;
  decltype(&::png_get_PLTE) get_PLTE;
  decltype(&::png_get_tRNS) get_tRNS;
  decltype(&::png_get_pHYs) get_pHYs;
  decltype(&::png_get_rowbytes) get_rowbytes;
  decltype(&::png_set_interlace_handling) set_interlace_handling;
  decltype(&::png_read_update_info) read_update_info;
  decltype(&::png_read_row) read_row;
  decltype(&::png_error) error;
};

PngApi LoadPngApi(Platform& platform) {
  const FormatLibrary library(platform, "libpng16.so.16", "PNG", "libpng16-16");
  // Starts with null pointers; a function added to PngApi also needs its own load line below.
  PngApi api{};
  PIXTRACE_LOAD(library, api, png_, create_read_struct);
  PIXTRACE_LOAD(library, api, png_, create_info_struct);
  PIXTRACE_LOAD(library, api, png_, destroy_read_struct);
  PIXTRACE_LOAD(library, api, png_, set_read_fn);
  PIXTRACE_LOAD(library, api, png_, get_io_ptr);
  PIXTRACE_LOAD(library, api, png_, get_error_ptr);
  PIXTRACE_LOAD(library, api, png_, set_longjmp_fn);
  PIXTRACE_LOAD(library, api, png_, longjmp);
  PIXTRACE_LOAD(library, api, png_, set_user_limits);
  PIXTRACE_LOAD(library, api, png_, set_chunk_malloc_max);
  PIXTRACE_LOAD(library, api, png_, read_info);
  PIXTRACE_LOAD(library, api, png_, get_IHDR);
  PIXTRACE_LOAD(library, api, png_, get_valid);
  PIXTRACE_LOAD(library, api, png_, get_PLTE);
  PIXTRACE_LOAD(library, api, png_, get_tRNS);
  PIXTRACE_LOAD(library, api, png_, get_pHYs);
  PIXTRACE_LOAD(library, api, png_, get_rowbytes);
  PIXTRACE_LOAD(library, api, png_, set_interlace_handling);
  PIXTRACE_LOAD(library, api, png_, read_update_info);
  PIXTRACE_LOAD(library, api, png_, read_row);
  PIXTRACE_LOAD(library, api, png_, error);
  return api;
}

// What libpng's callbacks reach, for the reader that calls libpng on this
// thread: the functions, the file, and the first fault met.
struct PngContext {
  PngApi api{};
  PictureInput* input = nullptr;
  // The text Check reports; the first one stays.
  std::string fault;
  std::exception_ptr readError;  // the file's own error, raised again after
};
// Set by ContextScope. Being per thread, it lets readers on different threads decode at the same
// time without mixing their faults.
thread_local PngContext* tContext = nullptr;

// libpng requires that its error callback does not return. The jump lands in the setjmp of the
// wrapper now running, so libpng may be called for risky work only through those wrappers.
void OnError(png_structp png, png_const_charp message) {
  if (tContext->fault.empty()) tContext->fault = message;
  tContext->api.longjmp(png, 1);
}

// Warnings are dropped and decoding goes on; with no callback given, libpng would print them to
// stderr.
void OnWarning(png_structp, png_const_charp) {}

// A C++ exception must not travel through libpng's C frames, so it is kept in the context and
// libpng's own error road is taken instead.
void OnRead(png_structp png, png_bytep data, size_t length) {
  try {
    tContext->input->ReadExactly(data, length, "PNG data");
  } catch (const PictureFault& fault) {
    // Stored before the error call, so OnError keeps this text and not the bare "truncated".
    tContext->fault = fault.what();
    tContext->api.error(png, "truncated");
  } catch (...) {
    tContext->readError = std::current_exception();
    tContext->api.error(png, "read error");
  }
}

// Sets the thread's context for as long as the reader calls libpng.
class ContextScope {
 public:
  // Remembers the context that was set before, so scopes may nest.
  explicit ContextScope(PngContext& context) : before_(tContext) { tContext = &context; }
  ~ContextScope() { tContext = before_; }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  PngContext* before_;
};

// The calls that may end in libpng's error jump, each in a frame of plain
// values only, so that the jump skips no destructor.
bool ReadInfo(PngContext& c, png_structp png, png_infop info) {
  // setjmp gives 0 when it is set and 1 when OnError jumps back. Every wrapper sets it anew,
  // because a jump into a frame that has returned is undefined.
  if (setjmp(*c.api.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  c.api.read_info(png, info);
  return true;
}

// Asks for libpng's interlace handling, which gives the number of passes, 7 for an interlaced
// picture and 1 otherwise. This must come before the update, which fixes the row layout.
bool UpdateInfo(PngContext& c, png_structp png, png_infop info, int* passes) {
  if (setjmp(*c.api.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  *passes = c.api.set_interlace_handling(png);
  c.api.read_update_info(png, info);
  return true;
}

// `row` must have room for rowBytes_ bytes.
bool ReadRawRow(PngContext& c, png_structp png, unsigned char* row) {
  if (setjmp(*c.api.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  c.api.read_row(png, row, nullptr);
  return true;
}

// Takes the sample at `index`, counted in samples and not pixels, at the file's own depth. Small
// samples are packed from the high bit down: for 2 bits and index 5, the bit offset is 10, so byte
// 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
uint32_t Bits(const unsigned char* row, std::size_t index, int bits) {
  if (bits == 8) return row[index];
  if (bits == 16) return static_cast<uint32_t>(row[2 * index]) << 8 | row[2 * index + 1];
  const std::size_t bit = index * static_cast<std::size_t>(bits);
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// A sample of the file's depth as 0..255.
uint32_t Sample(uint32_t value, int bits) {
  // Keeps the high byte: 0x80FF becomes 0x80.
  if (bits == 16) return value >> 8;
  if (bits == 8) return value;
  return SampleOfBits(value, bits);
}

class PngReader : public PictureReader {
 public:
  PngReader(Platform& platform, const std::string& path) : input_(platform, path) {
    context_.api = LoadPngApi(platform);
    context_.input = &input_;
    try {
      Start();
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so libpng's structures
      // are freed here.
      Destroy();
      throw;
    }
  }

  ~PngReader() override { Destroy(); }

  void ReadRow(PixelRow& row) override {
    const ContextScope scope(context_);
    const unsigned char* raw = nullptr;
    if (interlaced_) {
      // An empty whole_ means that nothing is decoded yet; once sized it holds at least one row.
      if (whole_.empty()) ReadWhole();
      // The address follows from nextRow_ alone, so callers must ask for no more than
      // facts_.height rows.
      raw = whole_.data() + static_cast<std::size_t>(nextRow_) * rowBytes_;
    } else {
      Check(ReadRawRow(context_, png_, raw_.data()));
      raw = raw_.data();
    }
    ++nextRow_;
    Convert(raw, row);
  }

 private:
  void Destroy() {
    // libpng sets png_ to null when it frees it. info_ may still be null, if creating it failed.
    if (png_ != nullptr) context_.api.destroy_read_struct(&png_, &info_, nullptr);
  }

  void Start() {
    // Must stand before the first libpng call, since the callbacks reach their reader only through
    // tContext.
    const ContextScope scope(context_);
    const PngApi& api = context_.api;
    png_ = api.create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png_ == nullptr) throw std::bad_alloc();
    info_ = api.create_info_struct(png_);
    if (info_ == nullptr) throw std::bad_alloc();
    // No io pointer is passed, as OnRead finds the file through tContext.
    api.set_read_fn(png_, nullptr, OnRead);
    // The size is checked here, with its own words; ancillary chunks are
    // held to a few megabytes.
    api.set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);
    api.set_chunk_malloc_max(png_, 8 << 20);
    Check(ReadInfo(context_, png_, info_));
    // Runs between the two wrappers on purpose: it needs the header that read_info parsed, and
    // refuses a bad size before libpng prepares to decode rows.
    ReadFacts();
    Check(UpdateInfo(context_, png_, info_, &passes_));
    interlaced_ = passes_ > 1;
    // Valid only after the update. A 1-bit grey row of 10 pixels takes 2 bytes, a 16-bit colour
    // row with alpha 80.
    rowBytes_ = api.get_rowbytes(png_, info_);
    raw_.resize(rowBytes_);
  }

  // Turns a wrapper's false into an exception, from the safe side of the jump. The file's own
  // error goes first, or it would be reported as a damaged PNG. A text that begins "the file ends"
  // comes from RaiseEndInside and is passed on unchanged, so a truncated file keeps its plain
  // wording.
  void Check(bool done) {
    if (done) return;
    if (context_.readError) std::rethrow_exception(context_.readError);
    if (context_.fault.find("the file ends") == 0) RaisePictureFault(context_.fault);
    RaisePictureFault("a damaged PNG (" + context_.fault + ")");
  }

  void ReadFacts() {
    const PngApi& api = context_.api;
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    api.get_IHDR(png_, info_, &width, &height, &depth_, &colorType_, &interlace, nullptr, nullptr);
    facts_.format = "PNG";
    // Checked while the sides are still unsigned 32-bit values, before they are narrowed.
    RefuseSizeOfHeader(width, height);
    facts_.width = static_cast<int32_t>(width);
    facts_.height = static_cast<int32_t>(height);
    const std::string depth = std::to_string(depth_) + "-bit ";
    switch (colorType_) {
      case PNG_COLOR_TYPE_GRAY: facts_.kind = depth + "grey"; break;
      case PNG_COLOR_TYPE_GRAY_ALPHA: facts_.kind = depth + "grey with alpha"; break;
      case PNG_COLOR_TYPE_RGB: facts_.kind = depth + "colour"; break;
      case PNG_COLOR_TYPE_RGB_ALPHA: facts_.kind = depth + "colour with alpha"; break;
      default: facts_.kind = depth + "palette"; break;
    }
    if (interlace != PNG_INTERLACE_NONE) facts_.kind += ", interlaced";
    png_uint_32 xPerUnit = 0, yPerUnit = 0;
    int unit = 0;
    // The density counts only when its unit is the metre; otherwise it gives just an aspect ratio
    // and the resolution stays unset. 11811 pixels per metre times 0.0254 gives 299.9994 per inch.
    if (api.get_pHYs(png_, info_, &xPerUnit, &yPerUnit, &unit) != 0 &&
        unit == PNG_RESOLUTION_METER && xPerUnit > 0 && yPerUnit > 0) {
      facts_.dpiX = xPerUnit * 0.0254;
      facts_.dpiY = yPerUnit * 0.0254;
    }
    png_bytep alpha = nullptr;
    int transparent = 0;
    png_color_16p key = nullptr;
    // tRNS has two forms: alpha values by palette index, or one transparent colour for grey and
    // colour pictures. Each is used in its own branch below.
    const bool hasTrns = api.get_valid(png_, info_, PNG_INFO_tRNS) != 0 &&
                         api.get_tRNS(png_, info_, &alpha, &transparent, &key) != 0;
    if (colorType_ == PNG_COLOR_TYPE_PALETTE) {
      png_colorp colors = nullptr;
      int count = 0;
      if (api.get_PLTE(png_, info_, &colors, &count) == 0 || count <= 0)
        RaisePictureFault("a damaged PNG (a palette picture without its palette)");
      for (int i = 0; i < count; ++i) {
        // tRNS may be shorter than the palette, and the entries beyond it are opaque: with 4
        // colours and 2 alpha values, colours 2 and 3 get 255.
        const uint32_t a = hasTrns && alpha != nullptr && i < transparent ? alpha[i] : 255;
        facts_.palette.push_back(RgbOverWhite(colors[i].red, colors[i].green, colors[i].blue, a));
      }
    } else if (hasTrns && key != nullptr) {
      // Kept at the file's depth, because Convert compares it with unscaled samples. At 16 bits
      // 0x1234 and 0x12FF both shrink to 0x12, yet only one of them may be the key.
      colorKey_ = colorType_ == PNG_COLOR_TYPE_GRAY
                      ? std::array<uint32_t, 3>{key->gray, key->gray, key->gray}
                      : std::array<uint32_t, 3>{key->red, key->green, key->blue};
      hasKey_ = true;
    }
  }

  void ReadWhole() {
    const auto bytes = static_cast<double>(rowBytes_) * facts_.height;
    // The picture may take at most half of the free memory.
    if (bytes > input_.platform().FreeMemory() / 2)
      RaisePictureFault("an interlaced PNG is decoded whole, and its " +
                        std::to_string(static_cast<int64_t>(bytes / (1 << 20)) + 1) +
                        " MB do not fit in the free memory; save it without interlacing");
    whole_.resize(rowBytes_ * static_cast<std::size_t>(facts_.height));
    // Each pass goes over all the rows, and libpng merges its pixels into what earlier passes left
    // there. The buffer must therefore keep its contents until the last pass is done.
    for (int pass = 0; pass < passes_; ++pass) {
      for (int32_t y = 0; y < facts_.height; ++y)
        Check(ReadRawRow(context_, png_, whole_.data() + static_cast<std::size_t>(y) * rowBytes_));
    }
  }

  void Convert(const unsigned char* raw, PixelRow& row) {
    const auto width = static_cast<std::size_t>(facts_.width);
    const int bits = depth_;
    if (colorType_ == PNG_COLOR_TYPE_PALETTE) {
      // Only indexes are handed on; their colours, alpha included, are already in facts_.palette.
      row.index.resize(width);
      for (std::size_t x = 0; x < width; ++x)
        row.index[x] = static_cast<uint8_t>(Bits(raw, x, bits));
      return;
    }
    row.rgb.resize(width);
    for (std::size_t x = 0; x < width; ++x) {
      switch (colorType_) {
        case PNG_COLOR_TYPE_GRAY: {
          const uint32_t v = Bits(raw, x, bits);
          // A pixel of the key colour is fully transparent and so becomes white.
          row.rgb[x] = hasKey_ && v == colorKey_[0] ? 0xFFFFFF : Grey(Sample(v, bits));
          break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
          // Grey and alpha alternate, so pixel x owns samples 2x and 2x + 1.
          const uint32_t g = Sample(Bits(raw, 2 * x, bits), bits);
          const uint32_t a = Sample(Bits(raw, 2 * x + 1, bits), bits);
          row.rgb[x] = Grey(OverWhite(g, a));
          break;
        }
        case PNG_COLOR_TYPE_RGB: {
          const uint32_t r = Bits(raw, 3 * x, bits), g = Bits(raw, 3 * x + 1, bits),
                         b = Bits(raw, 3 * x + 2, bits);
          const bool keyed = hasKey_ && r == colorKey_[0] && g == colorKey_[1] && b == colorKey_[2];
          row.rgb[x] = keyed ? 0xFFFFFF : Rgb(Sample(r, bits), Sample(g, bits), Sample(b, bits));
          break;
        }
        // Colour with alpha is the one type left here, with four samples a pixel and alpha last.
        default: {
          row.rgb[x] = RgbOverWhite(
              Sample(Bits(raw, 4 * x, bits), bits), Sample(Bits(raw, 4 * x + 1, bits), bits),
              Sample(Bits(raw, 4 * x + 2, bits), bits), Sample(Bits(raw, 4 * x + 3, bits), bits));
          break;
        }
      }
    }
  }

  PictureInput input_;
  // Points to input_, so a reader must stay where it was built; OpenPngPicture makes it on the
  // heap.
  PngContext context_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int depth_ = 8;
  int colorType_ = 0;
  int passes_ = 1;
  bool interlaced_ = false;
  bool hasKey_ = false;
  std::array<uint32_t, 3> colorKey_{};
  std::size_t rowBytes_ = 0;
  // One undecorated row as libpng delivers it, reused for each row of a picture without
  // interlacing.
  std::vector<unsigned char> raw_;
  std::vector<unsigned char> whole_;
  int32_t nextRow_ = 0;
};

}  // namespace

std::unique_ptr<PictureReader> OpenPngPicture(Platform& platform, const std::string& path) {
  return std::make_unique<PngReader>(platform, path);
}

}  // namespace pixtrace
