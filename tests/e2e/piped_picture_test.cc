// A picture from a pipe, a FIFO or standard input, as a shell user hands it
// over: read once, and converted as the same picture from its file.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

// 2400 x 1200 pixels of 1 bit, 360 KB: several pipe buffers' worth.
std::string Logo() {
  return MakeBitmap({2400, 1200, 1, [](int c, int r) { return (c / 300 + r / 100) % 2; }});
}

struct ShellRun {
  int exitStatus = -1;
  std::string err;
};

// Runs `command` in `folder` under sh, with PIXTRACE naming the program.
ShellRun Shell(const TempFolder& folder, const std::string& command) {
  const std::string line = "cd '" + folder.path() + "' && PIXTRACE='" + ProgramPath() +
                           "' && export PIXTRACE && (" + command + ") 2>err.txt";
  const int status = system(line.c_str());
  ShellRun run;
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.err = folder.Read("err.txt");
  return run;
}

struct PipeCase {
  const char* name;
  std::string command;  // writes out.scr from logo.bmp
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class PipedPicture : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PipedPicture, ConvertsAsTheFile) {
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  const ShellRun fromFile = Shell(folder, "\"$PIXTRACE\" -q -o file.scr logo.bmp");
  ASSERT_EQ(fromFile.exitStatus, 0);
  const ShellRun run = Shell(folder, GetParam().command);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, fromFile.err);
  const std::string script = folder.Read("out.scr");
  EXPECT_NE(script.find("RECT"), std::string::npos);
  EXPECT_TRUE(script == folder.Read("file.scr")) << "the script differs from the file's";
}

INSTANTIATE_TEST_SUITE_P(
    E2e, PipedPicture,
    ::testing::Values(
        PipeCase{"DashFromAPipe", "cat logo.bmp | \"$PIXTRACE\" -q -o out.scr -"},
        PipeCase{"DevStdinFromAPipe", "cat logo.bmp | \"$PIXTRACE\" -q -o out.scr /dev/stdin"},
        PipeCase{"DashFromAFile", "\"$PIXTRACE\" -q -o out.scr - < logo.bmp"},
        PipeCase{"Fifo",
                 "mkfifo logo.fifo && { cat logo.bmp > logo.fifo & } && "
                 "\"$PIXTRACE\" -q -o out.scr logo.fifo; status=$?; wait; exit $status"}),
    [](const auto& test) { return std::string(test.param.name); });

#ifndef PIXTRACE_SANITIZED
// A pipe that brings more than the memory holds is refused with one line,
// and the old script stays. The header claims 30000 x 30000 pixels (112 MB
// of rows); the address space is limited to 100 MB.
TEST(PipedPicture, BeyondTheFreeMemoryIsRefused) {
  TempFolder folder;
  std::string header = MakeBitmap({30000, 1, 1, [](int, int) { return 0; }});
  header.resize(62);
  std::string sizes;
  PutLittleEndian(sizes, 62 + StoredRowBytes(30000, 1) * 30000, 4);
  header.replace(2, 4, sizes);
  sizes.clear();
  PutLittleEndian(sizes, 30000, 4);
  header.replace(22, 4, sizes);
  folder.Write("header.bin", header);
  folder.Write("out.scr", "the old script");
  const ShellRun run = Shell(folder,
                             "{ cat header.bin; head -c 150000000 /dev/zero; } | "
                             "{ ulimit -v 100000; \"$PIXTRACE\" -q -o out.scr -; }");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(
      run.err,
      "pixtrace: -: the picture from a pipe does not fit in the free memory: give it as a file\n");
  EXPECT_EQ(folder.Read("out.scr"), "the old script");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"err.txt", "header.bin", "out.scr"}));
}
#endif

}  // namespace
}  // namespace pixtrace::testing
