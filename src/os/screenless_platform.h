#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/platform.h"

namespace pixtrace {

// The platform of a run without screen or keyboard (a conversion by
// options): what the program would show is kept in `screen`, in the stream
// form, instead of being written; a key or line wanted is the end of the
// input. Files, clock, memory and standard error are the wrapped platform's.
class ScreenlessPlatform : public Platform {
 public:
  explicit ScreenlessPlatform(Platform& wrapped) : wrapped_(wrapped) {}

  std::string screen;

  bool InputIsTerminal() override { return false; }
  bool OutputIsTerminal() override { return false; }
  std::string LocaleCharset() override { return wrapped_.LocaleCharset(); }
  std::optional<std::string> EnvironmentValue(const std::string& name) override {
    return wrapped_.EnvironmentValue(name);
  }
  void WriteOutput(std::string_view bytes) override { screen.append(bytes); }
  void WriteDiagnostic(std::string_view text) override { wrapped_.WriteDiagnostic(text); }
  int ReadInputByte(int) override { return kInputEnded; }
  void EnterRawMode() override {}
  void LeaveRawMode() override {}
  int TerminalWidth() override { return 0; }
  void WriteTerminal(std::string_view bytes) override { screen.append(bytes); }
  bool TakeWindowResized() override { return false; }
  void SetTerminalFarewell(std::string_view) override {}
  std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) override {
    return wrapped_.ListFolder(path);
  }

  std::unique_ptr<InputFile> OpenInput(const std::string& path, ErrorNumber& error) override {
    return wrapped_.OpenInput(path, error);
  }
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                           ErrorNumber& error) override {
    return wrapped_.CreateOutput(path, openInput, error);
  }
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& path, const InputFile* openInput,
                                                ErrorNumber& error) override {
    return wrapped_.CreateReplacement(path, openInput, error);
  }
  std::unique_ptr<OutputFile> OpenStandardOutput(ErrorNumber& error) override {
    return wrapped_.OpenStandardOutput(error);
  }
  std::optional<FileIdentity> IdentityOfPath(const std::string& path) override {
    return wrapped_.IdentityOfPath(path);
  }

  double SecondsSinceMidnight() override { return wrapped_.SecondsSinceMidnight(); }
  void Sleep(double seconds) override { wrapped_.Sleep(seconds); }
  double FreeMemory() override { return wrapped_.FreeMemory(); }
  int ThreadCount() override { return wrapped_.ThreadCount(); }

 private:
  Platform& wrapped_;
};

}  // namespace pixtrace
