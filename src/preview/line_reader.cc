#include "preview/line_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/message_table.h"
#include "preview/script_fault.h"

namespace pixtrace {
namespace {

[[noreturn]] void LineTooLong(int64_t line) {
  throw ScriptFault{
      line, "the line is longer than " + std::to_string(LineReader::kLongestLine) + " characters"};
}

}  // namespace

LineReader::LineReader(InputFile& file, std::size_t bufferSize)
    : file_(file),
      size_(std::max(bufferSize, kSmallestBuffer)),
      buffer_(std::make_unique_for_overwrite<char[]>(size_)) {}

// A buffer twice as large (at most the longest line and its CR LF) with
// the unread rest at its front, for a line the buffer cannot hold.
void LineReader::Grow() {
  const std::size_t size = std::min(2 * size_, kLongestLine + 2);
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size);
  std::memcpy(buffer.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  buffer_ = std::move(buffer);
  size_ = size;
}

// Moves the unread rest to the front and reads more behind it, in a larger
// buffer where the rest fills it. False when nothing more came: the file
// has ended.
bool LineReader::Fill() {
  if (ended_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == size_) Grow();
  const ReadResult read =
      file_.Read(reinterpret_cast<unsigned char*>(buffer_.get() + end_), size_ - end_);
  if (read.error)
    throw ScriptFault{lineNumber_ + 1, "cannot be read: " + std::string(MessageText(*read.error))};
  const std::size_t count = read.count;
  if (count == 0) {
    ended_ = true;
    return false;
  }
  sawByte_ = true;
  end_ += count;
  return true;
}

bool LineReader::Next(std::string_view& line) {
  std::size_t searched = begin_;
  std::size_t length = 0;
  std::size_t next = 0;
  for (;;) {
    const auto* lf =
        static_cast<const char*>(std::memchr(buffer_.get() + searched, '\n', end_ - searched));
    if (lf != nullptr) {
      length = static_cast<std::size_t>(lf - (buffer_.get() + begin_));
      next = begin_ + length + 1;
      break;
    }
    // The longest line may still be followed by the CR of its CR LF.
    const std::size_t unread = end_ - begin_;
    if (unread > kLongestLine + 1) LineTooLong(lineNumber_ + 1);
    if (!Fill()) {
      if (end_ == begin_) return false;
      length = end_ - begin_;  // a last line without its line end
      next = end_;
      break;
    }
    searched = begin_ + unread;
  }
  const char* text = buffer_.get() + begin_;
  if (length > 0 && text[length - 1] == '\r') --length;
  if (length > kLongestLine) LineTooLong(lineNumber_ + 1);
  line = std::string_view(text, length);
  begin_ = next;
  ++lineNumber_;
  return true;
}

}  // namespace pixtrace
