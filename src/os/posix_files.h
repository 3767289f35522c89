#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/held_input.h"
#include "os/platform.h"

// Files through POSIX calls, for the real platform: the bitmap opened
// read-only, the script created or emptied, renames, folder listings and the
// small system files the free memory is read from.

namespace pixtrace::posix {

// Writes all bytes to `fd`, waiting where the descriptor is non-blocking.
// Returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size);

// The text of a small system file (its first MiB), or nullopt when it cannot
// be opened.
std::optional<std::string> ReadSmallFile(const std::string& path);

// As Platform::OpenInput, CreateOutput and ListFolder. An input that cannot
// be read twice is held in `held`.
std::unique_ptr<InputFile> OpenInput(const std::string& path, HeldInputs& held, ErrorNumber& error);
std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                         ErrorNumber& error);
// As Platform::CreateReplacement and OpenStandardOutput.
std::unique_ptr<OutputFile> CreateReplacement(const std::string& path, const InputFile* openInput,
                                              ErrorNumber& error);
std::unique_ptr<OutputFile> OpenStandardOutput(ErrorNumber& error);
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path);
// As Platform::IdentityOfPath.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

}  // namespace pixtrace::posix
