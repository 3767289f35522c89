/*
 * Wraps an OutputFile so that what is written to it also goes to a ScriptEcho. The wrapper owns
 * the file but only refers to the echo, which must outlive it.
 */
#include "io/script_echo.h"

#include <utility>

namespace pixtrace {
namespace {

class EchoedFile : public OutputFile {
 public:
  EchoedFile(std::unique_ptr<OutputFile> file, ScriptEcho& echo)
      : file_(std::move(file)), echo_(echo) {}
  FileError Write(const char* data, std::size_t size) override {
    const FileError error = file_->Write(data, size);
    // The file is written first, so a failed write is not echoed.
    if (!error) echo_.Echo(data, size);
    return error;
  }
  FileError Close() override { return file_->Close(); }
  void Abandon() override { file_->Abandon(); }

 private:
  std::unique_ptr<OutputFile> file_;
  ScriptEcho& echo_;
};

}  // namespace

std::unique_ptr<OutputFile> Echoed(std::unique_ptr<OutputFile> file, ScriptEcho& echo) {
  return std::make_unique<EchoedFile>(std::move(file), echo);
}

}  // namespace pixtrace
