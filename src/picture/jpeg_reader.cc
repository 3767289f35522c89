/*
 * Decodes a JPEG row by row with libjpeg, whose functions are looked up at run time. The library
 * pulls bytes through the source callbacks and reports trouble through the error callbacks; both
 * find the reader's JpegContext through client_data. A failure is recorded there and leaves by
 * longjmp to the small wrapper that made the call, which returns false, and Check then turns the
 * record into an exception. The constructor goes as far as starting decompression, so ReadRow only
 * has to fetch and convert the next line.
 */
#include "picture/jpeg_reader.h"

// jpeglib.h needs the declarations of stdio first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "picture/brightness.h"
#include "picture/format_library.h"
#include "picture/picture_fault.h"
#include "picture/picture_input.h"

namespace pixtrace {

namespace {

// The functions of libjpeg the reader calls.
struct JpegApi {
  decltype(&::jpeg_std_error) std_error;
  decltype(&::jpeg_CreateDecompress) CreateDecompress;
  decltype(&::jpeg_destroy_decompress) destroy_decompress;
  decltype(&::jpeg_read_header) read_header;
  decltype(&::jpeg_start_decompress) start_decompress;
  decltype(&::jpeg_read_scanlines) read_scanlines;
  decltype(&::jpeg_resync_to_restart) resync_to_restart;
};

// The pointers stay usable after the local FormatLibrary is gone, because it does not unload the
// library when destroyed.
JpegApi LoadJpegApi(Platform& platform) {
  const FormatLibrary library(platform, "libjpeg.so.62", "JPEG", "libjpeg62-turbo");
  JpegApi api{};
  PIXTRACE_LOAD(library, api, jpeg_, std_error);
  PIXTRACE_LOAD(library, api, jpeg_, CreateDecompress);
  PIXTRACE_LOAD(library, api, jpeg_, destroy_decompress);
  PIXTRACE_LOAD(library, api, jpeg_, read_header);
  PIXTRACE_LOAD(library, api, jpeg_, start_decompress);
  PIXTRACE_LOAD(library, api, jpeg_, read_scanlines);
  PIXTRACE_LOAD(library, api, jpeg_, resync_to_restart);
  return api;
}

constexpr std::size_t kChunk = 64 * 1024;

// libjpeg's error manager with the jump back to the reader, and its source
// manager over the picture's bytes. Warnings (a file that ends early, bad
// data) are faults too: a picture is drawn whole or not at all.
struct JpegContext {
  jpeg_error_mgr errors{};
  jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  jpeg_source_mgr source{};
  PictureInput* input = nullptr;
  std::vector<unsigned char> chunk;
  bool ended = false;  // the file's end was met inside the data
  // A C++ exception from reading the input, held here while the jump leaves libjpeg's C frames;
  // Check throws it again.
  std::exception_ptr readError;
};

JpegContext& ContextOf(j_common_ptr info) {
  return *reinterpret_cast<JpegContext*>(info->client_data);
}

[[noreturn]] void OnError(j_common_ptr info) {
  JpegContext& context = ContextOf(info);
  // A message already set is kept, so the first cause is the one reported.
  if (context.message[0] == 0) (*info->err->format_message)(info, context.message);
  std::longjmp(context.jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  // Levels of 0 and above are trace messages and are dropped.
  if (level < 0) OnError(info);  // a warning
}

void OnOutput(j_common_ptr) {}

void OnInit(j_decompress_ptr) {}

// Called when libjpeg has used up its buffer. It either supplies at least one byte or jumps out,
// so it never returns FALSE, which would ask the library to suspend.
boolean OnFill(j_decompress_ptr info) {
  JpegContext& context = ContextOf(reinterpret_cast<j_common_ptr>(info));
  std::span<const unsigned char> piece;
  try {
    piece = context.input->Read(kChunk);
  } catch (...) {
    context.readError = std::current_exception();
    std::strcpy(context.message, "read error");
    std::longjmp(context.jump, 1);
  }
  if (piece.empty()) {
    context.ended = true;
    std::longjmp(context.jump, 1);
  }
  // The bytes are copied into the context because libjpeg goes on reading them through
  // next_input_byte until the next fill.
  context.chunk.assign(piece.begin(), piece.end());
  context.source.next_input_byte = context.chunk.data();
  context.source.bytes_in_buffer = context.chunk.size();
  return TRUE;
}

// Skips across buffer ends: with 1000 bytes left and 5000 to skip, it drops the 1000, refills and
// drops 4000 from the new piece. A count of 0 or less does nothing, and the file's end jumps out
// of OnFill.
void OnSkip(j_decompress_ptr info, long count) {
  jpeg_source_mgr& source = ContextOf(reinterpret_cast<j_common_ptr>(info)).source;
  while (count > 0) {
    if (source.bytes_in_buffer == 0) OnFill(info);
    const auto step = std::min(static_cast<std::size_t>(count), source.bytes_in_buffer);
    source.next_input_byte += step;
    source.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
  }
}

void OnTerm(j_decompress_ptr) {}

// The calls that may end in the error jump, each in a frame of plain values
// only, so that the jump skips no destructor.
bool Create(const JpegApi& api, JpegContext& context, jpeg_decompress_struct* info) {
  // The jump target is valid only while the function that called setjmp is running, so each
  // wrapper sets it anew before its call.
  if (setjmp(context.jump)) return false;
  // The version and struct size let the library refuse a caller built against a different layout,
  // which arrives as an error through OnError.
  api.CreateDecompress(info, JPEG_LIB_VERSION, sizeof *info);
  return true;
}

bool ReadHeader(const JpegApi& api, JpegContext& context, jpeg_decompress_struct* info) {
  if (setjmp(context.jump)) return false;
  return api.read_header(info, TRUE) == JPEG_HEADER_OK;
}

bool Start(const JpegApi& api, JpegContext& context, jpeg_decompress_struct* info) {
  if (setjmp(context.jump)) return false;
  api.start_decompress(info);
  return true;
}

bool ReadLine(const JpegApi& api, JpegContext& context, jpeg_decompress_struct* info,
              unsigned char* line) {
  if (setjmp(context.jump)) return false;
  JSAMPROW rows[1] = {line};
  return api.read_scanlines(info, rows, 1) == 1;
}

class JpegReader : public PictureReader {
 public:
  JpegReader(Platform& platform, const std::string& path)
      : input_(platform, path), api_(LoadJpegApi(platform)) {
    context_.input = &input_;
    // The error manager and client_data go in before Create, since that call can already fail and
    // OnError needs both.
    info_.err = api_.std_error(&context_.errors);
    context_.errors.error_exit = OnError;
    context_.errors.emit_message = OnMessage;
    context_.errors.output_message = OnOutput;
    info_.client_data = &context_;
    if (!Create(api_, context_, &info_))
      RaisePictureFault("libjpeg cannot start: " + std::string(context_.message));
    created_ = true;
    // The source is attached only after Create, which clears the struct except for err and
    // client_data.
    context_.source.init_source = OnInit;
    context_.source.fill_input_buffer = OnFill;
    context_.source.skip_input_data = OnSkip;
    context_.source.resync_to_restart = api_.resync_to_restart;
    context_.source.term_source = OnTerm;
    info_.src = &context_.source;
    try {
      Open(platform);
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the decompressor is
      // released here.
      api_.destroy_decompress(&info_);
      throw;
    }
  }

  ~JpegReader() override {
    if (created_) api_.destroy_decompress(&info_);
  }

  void ReadRow(PixelRow& row) override {
    Check(ReadLine(api_, context_, &info_, line_.data()));
    const auto width = static_cast<std::size_t>(facts_.width);
    row.rgb.resize(width);
    for (std::size_t x = 0; x < width; ++x) {
      row.rgb[x] = grey_ ? Grey(line_[x]) : Rgb(line_[3 * x], line_[3 * x + 1], line_[3 * x + 2]);
    }
  }

 private:
  // The order is libjpeg's: the header first, then the output settings, then the start, which
  // fixes the output size.
  void Open(Platform& platform) {
    Check(ReadHeader(api_, context_, &info_));
    facts_.format = "JPEG";
    const J_COLOR_SPACE space = info_.jpeg_color_space;
    if (space == JCS_CMYK || space == JCS_YCCK)
      RaisePictureFault("CMYK JPEG pictures are not read; save it as RGB or grey");
    RefuseSizeOfHeader(info_.image_width, info_.image_height);
    grey_ = space == JCS_GRAYSCALE;
    // Set between header and start, so that the library converts YCbCr itself and ReadRow sees one
    // byte per pixel for grey or three for colour.
    info_.out_color_space = grey_ ? JCS_GRAYSCALE : JCS_RGB;
    facts_.kind = grey_ ? "grey" : "colour";
    if (info_.progressive_mode) facts_.kind += ", progressive";
    if (info_.saw_JFIF_marker && info_.X_density > 0 && info_.Y_density > 0 &&
        (info_.density_unit == 1 || info_.density_unit == 2)) {
      // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre gives 299.72
      // per inch.
      const double perInch = info_.density_unit == 1 ? 1 : 2.54;
      facts_.dpiX = info_.X_density * perInch;
      facts_.dpiY = info_.Y_density * perInch;
    }
    // A progressive picture is held whole by the library: within the free
    // memory, or the library's own fault.
    info_.mem->max_memory_to_use = static_cast<long>(std::min(platform.FreeMemory() / 2, 1e15));
    Check(Start(api_, context_, &info_));
    facts_.width = static_cast<int32_t>(info_.output_width);
    facts_.height = static_cast<int32_t>(info_.output_height);
    line_.resize(static_cast<std::size_t>(info_.output_width) *
                 static_cast<std::size_t>(info_.output_components));
  }

  // The causes are tried from the most specific: a read error also leaves a message, and an early
  // end may leave none, so both must be tested before the message.
  void Check(bool done) {
    if (done) return;
    if (context_.readError) std::rethrow_exception(context_.readError);
    if (context_.ended) RaiseEndInside("JPEG data");
    RaisePictureFault(std::string("a damaged JPEG (") +
                      (context_.message[0] != 0 ? context_.message : "no picture in it") + ")");
  }

  PictureInput input_;
  JpegApi api_;
  JpegContext context_;
  // Points into context_ within this same object, so a reader must stay at the address where it
  // was built.
  jpeg_decompress_struct info_{};
  bool created_ = false;
  bool grey_ = false;
  std::vector<unsigned char> line_;
};

}  // namespace

std::unique_ptr<PictureReader> OpenJpegPicture(Platform& platform, const std::string& path) {
  return std::make_unique<JpegReader>(platform, path);
}

}  // namespace pixtrace
