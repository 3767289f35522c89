/*
 * Guards an existing file at the --preview path before anything is written. The command line
 * passes through unchanged unless the file there is unreadable or lacks the marks of a preview, in
 * which case a fresh line holding just the usage error takes its place. The cheap tests on the
 * line come first, so the disk is touched only when a refusal is possible.
 */
#include "cli/preview_target.h"

#include <memory>
#include <string>

#include "preview/own_preview.h"

namespace pixtrace {
namespace {

// The first bytes of `path`, as many as tell whether it is a preview;
// false when it cannot be read.
bool ReadHead(Platform& platform, const std::string& path, std::string& head) {
  ErrorNumber error{};
  std::unique_ptr<InputFile> file = platform.OpenInput(path, error);
  if (file == nullptr) return false;
  head.resize(kOwnPreviewHead);
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the head is full or a
  // count of 0 marks the end.
  while (filled < head.size()) {
    const ReadResult read =
        file->Read(reinterpret_cast<unsigned char*>(head.data() + filled), head.size() - filled);
    if (read.error) return false;
    if (read.count == 0) break;
    filled += read.count;
  }
  // Cuts off the unread rest, so a short file is not judged with zero bytes behind its contents.
  head.resize(filled);
  return true;
}

}  // namespace

CommandLine RefusePreviewOverOthersFile(Platform& platform, CommandLine line) {
  if (line.previewPath.empty() || line.force) return line;
  if (line.action != CommandLine::Action::convert && line.action != CommandLine::Action::view)
    return line;
  if (!platform.IdentityOfPath(line.previewPath)) return line;  // nothing there to replace
  std::string head;
  const std::string shown = Shown(line.previewPath);
  CommandLine refused;
  refused.action = CommandLine::Action::usageError;
  if (!ReadHead(platform, line.previewPath, head)) {
    refused.usageError = "pixtrace: --preview " + shown +
                         " exists and cannot be read to tell whether it is a preview this "
                         "program wrote: it is kept (--force replaces it)";
    return refused;
  }
  if (IsOwnPreview(head)) return line;
  refused.usageError = "pixtrace: --preview " + shown +
                       " is a file that is not a preview this program wrote: it is kept "
                       "(give another name, or --force to replace it)";
  return refused;
}

}  // namespace pixtrace
