#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/fault.h"
#include "base/script_name.h"
#include "io/destination.h"
#include "io/line_tally.h"
#include "io/script_echo.h"
#include "os/platform.h"

namespace pixtrace {

// A path typed at a terminal with a UTF-8 locale holds code page 850 bytes,
// while the file names are UTF-8. Paths from a stream are the bytes as
// typed.
std::string SystemPath(Platform& platform, const std::string& path);

// File number 1: the bitmap, read one byte per read through a large buffer,
// counting the bytes read. It is opened read-only and never changed.
class BitmapFile {
 public:
  explicit BitmapFile(Platform& platform);

  // The existence probe: opens `path` for text reading, reads one character
  // and closes it again. An empty file, or one whose first byte is 26, is
  // error 62; an empty path 52; other failures as the platform reports them.
  void Probe(const std::string& path);
  // Opens `path` for byte-wise reading.
  void Open(const std::string& path);
  // The next byte 0..255, or -1 at the end of the file (no error; the end
  // state is set). A read error is raised as its error number.
  int ReadByte() {
    if (next_ < end_) {
      ++bytesRead_;
      return *next_++;
    }
    return Refill();
  }
  // The code of the next byte; the end of the file is error 5 (the code of
  // an empty text).
  int ReadByteCode() {
    int byte = ReadByte();
    if (byte < 0) RaiseEmptyCode();
    return byte;
  }
  // The next bytes, up to `most` of them, straight from the buffer and
  // counted as read: as many as one-byte reads would give before the buffer
  // must be refilled. Empty only at the end of the file, which sets the end
  // state as a one-byte read there does. A read error is raised as its error
  // number, before any byte after those already returned is taken.
  std::span<const unsigned char> ReadBytes(std::size_t most);
  int64_t bytesRead() const { return bytesRead_; }
  bool atEnd() const { return atEnd_; }
  bool isOpen() const { return file_ != nullptr; }
  const InputFile* handle() const { return file_.get(); }
  // The file's first bytes as read from it (up to kLeadingBytes), whether
  // the program has taken them yet or not: the header and colour table.
  static constexpr std::size_t kLeadingBytes = 4096;
  std::span<const unsigned char> leadingBytes() const { return leading_; }
  // The file's first bytes, read ahead if none was read yet but not taken:
  // the next read still starts at the first byte. For recognising the
  // file's format before its header is scanned.
  std::span<const unsigned char> PeekLeadingBytes() {
    if (bytesRead_ == 0 && next_ == end_) FillBuffer();
    return leading_;
  }
  void Close();

 private:
  int Refill();
  bool FillBuffer();
  [[noreturn]] static void RaiseEmptyCode();

  Platform& platform_;
  std::unique_ptr<InputFile> file_;
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> leading_;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  int64_t bytesRead_ = 0;
  bool atEnd_ = false;
};

// Where the script goes, and how.
struct ScriptTarget {
  enum class Kind {
    created,         // created or emptied in place (the dialog's "BMP.SCR")
    replacement,     // written beside the old file, which it replaces when complete
    standardOutput,  // the path is not used
  };
  Kind kind = Kind::created;
  std::string path = kDialogScriptName;
  // Where given, counts everything that reaches the file.
  LineTally* tally = nullptr;
  // Where given, gets a copy of everything that reaches the file.
  ScriptEcho* echo = nullptr;
};

// File number 2: "BMP.SCR", written as CR LF text lines through a large
// buffer. Every write and the close are checked; a failure is raised as its
// error number.
class ScriptFile : public Destination {
 public:
  explicit ScriptFile(Platform& platform);

  // Creates or empties `path`. Error 55 when it is the very file open as
  // `bitmap`.
  void Open(const std::string& path, const BitmapFile& bitmap);
  void Open(const ScriptTarget& target, const BitmapFile& bitmap);
  bool IsConsole() const override { return false; }
  void Put(std::string_view text) override;
  void LineEnd() override;
  // Appends raw bytes of one line's pieces; the column follows them.
  void Append(const char* data, std::size_t size);
  // Appends whole lines, each ended by CR LF with no CR or LF inside: the
  // same bytes, blocks and errors as appending each line in turn.
  void AppendLines(const char* data, std::size_t size);
  bool isOpen() const { return file_ != nullptr; }
  Platform& platform() const { return platform_; }
  // Writes what the buffer holds; a failure is raised.
  void Flush() { FlushBuffer(); }
  // The echo of the file where it takes lines handed over, else null.
  ScriptEcho* HandOverEcho() const { return handOver_; }
  // The bytes given to the files opened here so far, the buffered ones
  // too: where the next byte stands in what their echo is given.
  uint64_t Position() const { return written_ + used_; }
  // Whether the last error raised came from the script's own file (its
  // open, a write or the close), not from the program or the bitmap.
  bool failed() const { return failed_; }
  // Flushes and closes; a failure is raised.
  void Close();
  // Closes and ignores every failure (during the error recovery). A
  // replacement is dropped: the file it was to replace stays as it was.
  void CloseQuietly();

 private:
  // The fast line protocol, used through LineWriter only.
  friend class LineWriter;
  // Appends one line without CR or LF and its line end: the same bytes,
  // flushes and errors as Append and LineEnd, in one copy when both fit.
  // A line of a known kind is counted as that kind, one `marked` read for
  // the overflow mark; any other is read whole.
  void AppendLine(const char* data, std::size_t size, LineKind kind = LineKind::unknown,
                  bool marked = true) {
    if (file_ != nullptr && size + 2 <= buffer_.size() - used_) {
      char* out = buffer_.data() + used_;
      std::memcpy(out, data, size);
      out[size] = '\r';
      out[size + 1] = '\n';
      used_ += size + 2;
      column_ = 0;
      if (tally_ != nullptr) CountLine(out, size, kind, marked);
      return;
    }
    Append(data, size);
    LineEnd();
  }
  // Room at the buffer's end for a line of at most `most` characters and
  // its line end, or null when less is free. A line written there is ended
  // with EndLineAt; one that AppendLine would have flushed for goes through
  // AppendLine instead, so the two roads write the same blocks.
  char* LineRoom(std::size_t most) {
    if (file_ == nullptr || most + 2 > buffer_.size() - used_) return nullptr;
    return buffer_.data() + used_;
  }
  // Ends the line written at LineRoom's pointer, up to `end`, counted as
  // AppendLine counts it.
  void EndLineAt(char* end, LineKind kind, bool marked) {
    end[0] = '\r';
    end[1] = '\n';
    char* start = buffer_.data() + used_;
    used_ = static_cast<std::size_t>(end + 2 - buffer_.data());
    column_ = 0;
    if (tally_ != nullptr) CountLine(start, static_cast<std::size_t>(end - start), kind, marked);
  }
  // The room where lines of at most `most` characters go one after another
  // at the buffer's end: a line may begin at any place up to `last`, which
  // is where LineRoom would still find room. Null when no file is open (or
  // no such line fits the buffer).
  struct LineRun {
    char* next = nullptr;
    char* last = nullptr;
  };
  LineRun LineRunRoom(std::size_t most) {
    if (file_ == nullptr || most + 2 > buffer_.size()) return {};
    return {buffer_.data() + used_, buffer_.data() + (buffer_.size() - (most + 2))};
  }
  // Ends the `lines` lines of `kind`, each with its line end, written from
  // LineRunRoom's place up to `end`: counted as AppendLine counts them.
  void EndLineRun(char* end, int64_t lines, LineKind kind, bool marked) {
    char* start = buffer_.data() + used_;
    used_ = static_cast<std::size_t>(end - buffer_.data());
    if (lines > 0) column_ = 0;
    if (tally_ == nullptr) return;
    if (kind == LineKind::unknown || marked || !scan_.atLineStart()) {
      scan_.Count(start, static_cast<std::size_t>(end - start), pending_);
      return;
    }
    if (kind == LineKind::rect) pending_.rectLines += lines;
    if (kind == LineKind::circle) pending_.circleLines += lines;
    if (kind == LineKind::wire) pending_.wireLines += lines;
  }
  // Counts the line of `size` characters at `line`, its line end after it.
  void CountLine(const char* line, std::size_t size, LineKind kind, bool marked) {
    if (kind == LineKind::unknown || !scan_.atLineStart()) {
      scan_.Count(line, size + 2, pending_);
      return;
    }
    if (kind == LineKind::rect) ++pending_.rectLines;
    if (kind == LineKind::circle) ++pending_.circleLines;
    if (kind == LineKind::wire) ++pending_.wireLines;
    if (marked && std::memchr(line, '%', size) != nullptr) pending_.overflowedField = true;
  }
  // Counts `size` bytes that reached the file, the buffered ones with
  // `counts` among them.
  void Commit(std::size_t size, const LineCounts& counts) {
    if (tally_ != nullptr) tally_->Add(size, counts, scan_);
  }
  void FlushBuffer();
  FileError WriteBlock(const char* data, std::size_t size);
  [[noreturn]] void Fail(ErrorNumber error, FaultKind kind = FaultKind::cannotWrite);

  Platform& platform_;
  std::unique_ptr<OutputFile> file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool growing_ = false;  // a replacement, its buffer not grown yet
  int64_t flushed_ = 0;   // the bytes of its blocks written
  uint64_t written_ = 0;  // the bytes that reached the files
  ScriptEcho* handOver_ = nullptr;
  bool failed_ = false;
  // Where given, the bytes that reached the file are counted here: the
  // lines of the buffered bytes are counted as they are appended.
  LineTally* tally_ = nullptr;
  LineScan scan_;       // where the appended bytes end
  LineCounts pending_;  // the lines of the buffered bytes
};

// Closes both files at an end the run reports itself (an error's message,
// the scan's own lines, the end of input). The script's close is quiet: what
// is being reported comes first, and a failing close (the last lines on a
// full disk) must not hide it.
void CloseBothFiles(BitmapFile& bitmap, ScriptFile& script);

}  // namespace pixtrace
