/*
 * Counts a script's RECT, CIRCLE and WIRE lines from its raw bytes and decides at the close
 * whether the file is kept. LineScan holds its state between calls, so a piece may end in the
 * middle of a line. TalliedFile counts nothing itself: it reads the shared tally only in Close, so
 * the counts must be complete by then and the tally must outlive the file.
 */
#include "io/line_tally.h"

#include <cstring>

namespace pixtrace {

namespace {

class TalliedFile : public OutputFile {
 public:
  TalliedFile(std::unique_ptr<OutputFile> file, LineTally& tally)
      : file_(std::move(file)), tally_(tally) {}
  FileError Write(const char* data, std::size_t size) override { return file_->Write(data, size); }
  FileError Close() override {
    if (!tally_.overflowedField && !(tally_.refuseAtClose && tally_.refuseAtClose()))
      return file_->Close();
    file_->Abandon();
    // An empty FileError means success, so a script dropped here does not show as a failed close.
    return {};
  }
  void Abandon() override { file_->Abandon(); }

 private:
  std::unique_ptr<OutputFile> file_;
  LineTally& tally_;
};

}  // namespace

void LineScan::Count(const char* data, std::size_t size, LineCounts& counts) {
  // No other byte of a script is a "%": only the overflow mark of a field.
  if (!counts.overflowedField && std::memchr(data, '%', size) != nullptr)
    counts.overflowedField = true;
  const char* p = data;
  const char* const end = data + size;
  while (p < end) {
    switch (at_) {
      case At::lineStart:
        if (*p == 'R') ++counts.rectLines;
        at_ = *p == 'C' ? At::afterC : *p == 'W' ? At::afterW : At::inLine;
        ++p;
        break;
      case At::afterC:
        if (*p == 'I') ++counts.circleLines;  // CIRCLE, not CHANGE
        at_ = At::inLine;
        ++p;
        break;
      case At::afterW:
        at_ = *p == 'I' ? At::afterWI : At::inLine;
        ++p;
        break;
      case At::afterWI:
        if (*p == 'R') ++counts.wireLines;  // WIRE, not WINDOW
        at_ = At::inLine;
        ++p;
        break;
      case At::inLine: {
        const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        // Without a line end in this piece the state stays inLine, and the next call goes on
        // skipping from there.
        if (lineEnd == nullptr) return;
        p = static_cast<const char*>(lineEnd) + 1;
        at_ = At::lineStart;
        break;
      }
    }
  }
}

std::unique_ptr<OutputFile> Tallied(std::unique_ptr<OutputFile> file, LineTally& tally) {
  return std::make_unique<TalliedFile>(std::move(file), tally);
}

}  // namespace pixtrace
