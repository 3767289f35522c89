/*
 * Checks the POSIX platform against the real kernel: files, FIFOs, links, pipes, pseudo-terminals,
 * signals and memory limits. Each test builds its surroundings first and then creates the
 * platform, which looks at the standard streams once, in its constructor; a stream must therefore
 * be redirected before that. What would change the test process for good, such as its user, its
 * limits or a deadly signal, happens in a forked child that reports through its exit status. Most
 * tests go through the Platform interface, while the one for both kinds of temporary calls the
 * replacement functions directly. Where the system lacks root or a pseudo-terminal, the tests
 * concerned skip.
 */
#include "os/platform-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "os/posix_replacement.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

// A fresh folder, removed with everything in it at the end.
class TempFolder {
 public:
  // In `base`: the system's folder for temporary files unless given.
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    // mkdtemp overwrites the six X's in place and creates the folder with mode 0700, so it needs a
    // writable string of its own.
    std::string pattern = (base / "pixtrace-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may have taken away the owner's access, without which the contents could not be
    // removed. Errors go to `ignored` because a destructor should not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& data) const {
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // data is in the file on return. Binary mode keeps the bytes as given.
    std::ofstream(*this / name, std::ios::binary) << data;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) const {
    struct stat info {};
    // lstat looks at the name itself, so a link that leads nowhere still counts as existing.
    return lstat((*this / name).c_str(), &info) == 0;
  }

 private:
  std::string path_;
};

// Runs `body` in a forked child; the result is its exit status, or 1000 +
// the signal that ended it.
int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit skips exit handlers and static destructors, and does not flush output buffers copied
  // from the parent a second time. Only the low 8 bits of the result survive, so a body returns
  // 0..255.
  if (pid == 0) _exit(body());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The offset keeps signals apart from exit statuses, which end at 255: death by SIGINT (2) gives
  // 1002.
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Stops at the first read that brings no bytes, whether from the end or an error; callers compare
// the data with what they wrote, so a short read shows there.
std::string ReadAll(InputFile& file) {
  std::string data;
  unsigned char block[1000];
  for (ReadResult read; (read = file.Read(block, sizeof block)).count > 0;)
    data.append(reinterpret_cast<char*>(block), read.count);
  return data;
}

// What an error number holds before the platform is asked: a success
// leaves it so.
constexpr ErrorNumber kNotSet = ErrorNumber::internalError;

// Points a standard stream at `fd` for the life of the object.
class Redirect {
 public:
  // The old stream is duplicated before dup2 replaces it, so the destructor can put it back.
  // Declared before the platform in a block, a Redirect outlives it, and the platform's cleanup
  // still sees the redirected stream.
  Redirect(int stream, int fd) : stream_(stream), saved_(dup(stream)) { dup2(fd, stream); }
  ~Redirect() {
    dup2(saved_, stream_);
    close(saved_);
  }

 private:
  int stream_;
  int saved_;
};

// --- opening the bitmap ---

struct OpenCase {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters and
  // digits.
  const char* name;
  std::string path;  // inside the temp folder unless `relative`
  bool relative;
  ErrorNumber error;
};

// The parameter pairs a path with the error that opening it must give.
class OpenInputError : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenInputError, MapsTheSystemError) {
  TempFolder folder;
  folder.Write("file.bmp", "BM");
  mkdir((folder / "adir").c_str(), 0755);
  // The link's target is relative to its own folder, so "loop" points at itself and can never be
  // resolved.
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
  const OpenCase& c = GetParam();
  // A relative case is passed exactly as written, which is the way to ask for the empty path; the
  // others are placed inside the fresh folder.
  std::string path = c.relative ? c.path : folder / c.path;
  auto platform = MakePosixPlatform();
  // None of the cases expects this value, so a failed open that forgets to set the error is
  // noticed.
  ErrorNumber error = kNotSet;
  EXPECT_EQ(platform->OpenInput(path, error), nullptr);
  EXPECT_EQ(error, c.error);
  // Opening never creates anything.
  EXPECT_FALSE(folder.Exists("missing.bmp"));
}

// A trailing slash asks for a folder, so "missing.bmp/" is a missing path while "missing.bmp" is a
// missing file. A name of 300 characters is above the 255 that Linux file systems commonly allow.
// The NUL case gives its length, 10, to keep the two bytes after "file.bmp"; cut off at the NUL,
// it would name the file that exists and open it.
INSTANTIATE_TEST_SUITE_P(
    Posix, OpenInputError,
    ::testing::Values(
        OpenCase{"MissingFile", "missing.bmp", false, ErrorNumber::fileNotFound},
        OpenCase{"MissingFolder", "nodir/x.bmp", false, ErrorNumber::pathNotFound},
        OpenCase{"MissingFolderWithSlash", "nodir/", false, ErrorNumber::pathNotFound},
        OpenCase{"MissingFileWithSlash", "missing.bmp/", false, ErrorNumber::pathNotFound},
        OpenCase{"FileAsFolder", "file.bmp/x.bmp", false, ErrorNumber::pathNotFound},
        OpenCase{"Directory", "adir", false, ErrorNumber::pathFileAccessError},
        OpenCase{"DirectoryWithSlash", "adir/", false, ErrorNumber::pathFileAccessError},
        OpenCase{"SymlinkLoop", "loop", false, ErrorNumber::badFileName},
        OpenCase{"NameTooLong", std::string(300, 'n'), false, ErrorNumber::badFileName},
        OpenCase{"NulInName", std::string("file.bmp\0x", 10), false, ErrorNumber::badFileName},
        OpenCase{"EmptyPath", "", true, ErrorNumber::badFileNumber},
        OpenCase{"RelativeMissingFile", "pixtrace-no-such-file.bmp", true,
                 ErrorNumber::fileNotFound},
        OpenCase{"RelativeMissingFolder", "pixtrace-no-such-folder/x.bmp", true,
                 ErrorNumber::pathNotFound}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OpenInput, UnreadableFileIsAnAccessError) {
  TempFolder folder;
  folder.Write("secret.bmp", "BM");
  // mkdtemp's 0700 would stop the other user at the folder, and the access error would then say
  // nothing about the file itself.
  chmod(folder.path().c_str(), 0755);
  chmod((folder / "secret.bmp").c_str(), 0);
  std::string path = folder / "secret.bmp";
  // Root reads anything, so the child gives up root first.
  int result = RunInChild([&] {
    // The group goes first, since after setuid the process may no longer change it. 200 tells the
    // parent that the drop was not possible.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 200;
    auto platform = MakePosixPlatform();
    ErrorNumber error = kNotSet;
    // The error number travels as the exit status; 0 means that the file opened after all.
    return platform->OpenInput(path, error) == nullptr ? static_cast<int>(error) : 0;
  });
  if (result == 200) GTEST_SKIP() << "running as root and cannot drop to another user";
  EXPECT_EQ(result, static_cast<int>(ErrorNumber::pathFileAccessError));
}

TEST(OpenInput, ReadsTheFileAndLeavesItAlone) {
  TempFolder folder;
  std::string data(300000, '\0');
  // A period of 251 does not divide the usual block sizes: bytes 4096 apart differ by 80 in the
  // pattern, so a repeated or skipped block changes the data.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  folder.Write("a.bmp", data);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto file = platform->OpenInput(folder / "a.bmp", error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, kNotSet);
  // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes.
  EXPECT_TRUE(ReadAll(*file) == data);
  unsigned char byte;
  // A read past the end reports no bytes and no error, so the end can be told from a failure.
  const ReadResult read = file->Read(&byte, 1);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, std::nullopt);
  file.reset();
  EXPECT_TRUE(folder.Read("a.bmp") == data);
}

// A FIFO opens at once, without its writer; the first read waits for the
// writer, as any reader of a FIFO does, and then reads what it wrote (nothing
// when it left without a word). The probe and the byte-wise open both read
// it from its first byte.
class FifoWithLateWriter : public ::testing::TestWithParam<std::string> {};

TEST_P(FifoWithLateWriter, IsReadOnceAndAgainFromTheStart) {
  TempFolder folder;
  const std::string fifo = folder / "pipe.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  // No writer exists yet, so an open that waited for one would hang the test here.
  auto probe = platform->OpenInput(fifo, error);
  ASSERT_NE(probe, nullptr);
  const std::string data = GetParam();
  const pid_t writer = fork();
  if (writer == 0) {
    // The delay makes it likely that the read below has begun before the writer opens the FIFO,
    // which is the wait under test.
    usleep(100 * 1000);
    const int fd = open(fifo.c_str(), O_WRONLY);
    // The largest case exceeds the usual 64 KiB of a pipe, so this write blocks until the test has
    // read most of it.
    if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
      _exit(1);
    _exit(0);
  }
  unsigned char first = 0;
  const ReadResult read = probe->Read(&first, 1);
  EXPECT_EQ(read.error, std::nullopt);
  // With no data the writer opens and leaves, and the read ends with 0 bytes in place of waiting
  // on.
  EXPECT_EQ(read.count, data.empty() ? 0u : 1u);
  // The probe has taken at least one byte from the FIFO, which the kernel cannot give back; the
  // second open must still deliver the data from its first byte.
  probe.reset();
  auto again = platform->OpenInput(fifo, error);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(ReadAll(*again) == data);
  EXPECT_EQ(error, kNotSet);
  int status = 0;
  waitpid(writer, &status, 0);
  // A raw status of 0 means a normal exit with 0: the writer delivered everything and was not
  // ended by SIGPIPE between the two opens.
  EXPECT_EQ(status, 0);
}

// No bytes, a few with a NUL among them, and more than a pipe holds. The length 4 is given because
// the literal would otherwise stop at its NUL. The names come from the sizes, e.g. "Bytes4" and
// "Bytes614400".
INSTANTIATE_TEST_SUITE_P(Posix, FifoWithLateWriter,
                         ::testing::Values(std::string(), std::string("BM\x00\x01", 4),
                                           std::string(600 * 1024, 'p')),
                         [](const auto& test) {
                           return test.param.empty() ? std::string("NoBytes")
                                                     : "Bytes" + std::to_string(test.param.size());
                         });

// --- creating the script ---

TEST(CreateOutput, CreatesWithTheUmaskAndWrites) {
  TempFolder folder;
  auto platform = MakePosixPlatform();
  // The umask belongs to the whole process, so it is put back right after the create, the one call
  // it affects.
  mode_t old = umask(022);
  ErrorNumber error = kNotSet;
  auto file = platform->CreateOutput(folder / "BMP.SCR", nullptr, error);
  umask(old);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, kNotSet);
  EXPECT_EQ(file->Write("GRID;\r\n", 7), std::nullopt);
  EXPECT_EQ(file->Close(), std::nullopt);
  struct stat info {};
  ASSERT_EQ(stat((folder / "BMP.SCR").c_str(), &info), 0);
  // Mode 0666 less the umask 022 leaves 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(folder.Read("BMP.SCR"), "GRID;\r\n");
}

TEST(CreateOutput, EmptiesAnOldScript) {
  TempFolder folder;
  // Longer than the new contents, so a script that was overwritten but not cut would show its old
  // tail.
  folder.Write("BMP.SCR", "a long old script");
  folder.Write("other.bmp", "BM");
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto input = platform->OpenInput(folder / "other.bmp", error);
  ASSERT_NE(input, nullptr);
  // An input that is open but a different file must not stand in the way of the output.
  auto file = platform->CreateOutput(folder / "BMP.SCR", input.get(), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("new", 3), std::nullopt);
  EXPECT_EQ(file->Close(), std::nullopt);
  EXPECT_EQ(folder.Read("BMP.SCR"), "new");
  EXPECT_EQ(folder.Read("other.bmp"), "BM");
}

struct SameFileCase {
  const char* name;
  // The output is opened as "BMP.SCR" throughout; this is the other name under which the same file
  // is already open.
  const char* inputName;  // how the bitmap was opened
};

class SameFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, IsError55AndNothingIsEmptied) {
  TempFolder folder;
  folder.Write("BMP.SCR", "BM the bitmap");
  ASSERT_EQ(symlink("BMP.SCR", (folder / "link.bmp").c_str()), 0);
  // A hard link has a name of its own and no link to resolve, so comparing paths, even resolved
  // ones, would miss it; the file's identity has to be compared.
  ASSERT_EQ(link((folder / "BMP.SCR").c_str(), (folder / "hard.bmp").c_str()), 0);
  // Needed for the spelling "sub/../BMP.SCR" below, which the kernel resolves only if "sub"
  // exists.
  mkdir((folder / "sub").c_str(), 0755);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto input = platform->OpenInput(folder / GetParam().inputName, error);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(platform->CreateOutput(folder / "BMP.SCR", input.get(), error), nullptr);
  EXPECT_EQ(error, ErrorNumber::fileAlreadyOpen);
  // The refusal has to come before the file is truncated, or the bitmap would already be lost.
  EXPECT_EQ(folder.Read("BMP.SCR"), "BM the bitmap");
  // Also when the script's own name is spelled another way.
  EXPECT_EQ(platform->CreateOutput(folder / "sub/../BMP.SCR", input.get(), error), nullptr);
  EXPECT_EQ(error, ErrorNumber::fileAlreadyOpen);
  // The input opened at the start still reads from its first byte to its end after both refusals.
  EXPECT_EQ(ReadAll(*input), "BM the bitmap");
}

INSTANTIATE_TEST_SUITE_P(Posix, SameFile,
                         ::testing::Values(SameFileCase{"Itself", "BMP.SCR"},
                                           SameFileCase{"DotSlash", "./BMP.SCR"},
                                           SameFileCase{"SymbolicLink", "link.bmp"},
                                           SameFileCase{"HardLink", "hard.bmp"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CreateOutput, DevFullBehindALinkOpensAndFailsWithDiskFull) {
  TempFolder folder;
  // /dev/full opens like a normal file and fails writes with ENOSPC, which gives a full disk
  // without filling one.
  ASSERT_EQ(symlink("/dev/full", (folder / "BMP.SCR").c_str()), 0);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto file = platform->CreateOutput(folder / "BMP.SCR", nullptr, error);
  ASSERT_NE(file, nullptr) << static_cast<int>(error);
  const FileError writeError = file->Write("RECT;\r\n", 7);
  const FileError closeError = file->Close();
  // The error may come from the write or, if the bytes were held back, from the close; either will
  // do here.
  EXPECT_EQ(writeError ? writeError : closeError, ErrorNumber::diskFull);
}

TEST(CreateOutput, FolderAndMissingFolderAreFileErrors) {
  TempFolder folder;
  // A folder takes the very name of the script, so the path exists but cannot be opened for
  // writing.
  mkdir((folder / "BMP.SCR").c_str(), 0755);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  EXPECT_EQ(platform->CreateOutput(folder / "BMP.SCR", nullptr, error), nullptr);
  EXPECT_EQ(error, ErrorNumber::pathFileAccessError);
  EXPECT_EQ(platform->CreateOutput(folder / "gone/BMP.SCR", nullptr, error), nullptr);
  EXPECT_EQ(error, ErrorNumber::pathNotFound);
  EXPECT_EQ(platform->CreateOutput("", nullptr, error), nullptr);
  EXPECT_EQ(error, ErrorNumber::badFileNumber);
}

TEST(CreateOutput, ReadOnlyScriptIsAnAccessErrorAndKeepsItsContents) {
  TempFolder folder;
  folder.Write("BMP.SCR", "kept");
  // As in the unreadable-file test, the other user must be able to enter the folder, so that the
  // error comes from the file's own mode.
  chmod(folder.path().c_str(), 0755);
  chmod((folder / "BMP.SCR").c_str(), 0444);
  std::string path = folder / "BMP.SCR";
  int result = RunInChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 200;
    auto platform = MakePosixPlatform();
    ErrorNumber error = kNotSet;
    // The child cannot use the test's assertions to report, so it returns the error number, or 0
    // if the create succeeded.
    return platform->CreateOutput(path, nullptr, error) == nullptr ? static_cast<int>(error) : 0;
  });
  if (result == 200) GTEST_SKIP() << "running as root and cannot drop to another user";
  EXPECT_EQ(result, static_cast<int>(ErrorNumber::pathFileAccessError));
  // Read by the parent, whose owner's right to read 0444 remains.
  EXPECT_EQ(folder.Read("BMP.SCR"), "kept");
}

// --- standard streams ---

std::vector<std::string> Names(const TempFolder& folder) {
  // Sorted because a folder is iterated in no fixed order; hidden names are included, so a
  // leftover temporary would be seen whatever it is called.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// On a disk (ext4) and in memory (tmpfs), both of which offer unnamed
// files: while it is written the new script has no name in the folder, so
// nothing can be left of it.
class ReplacementOn : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplacementOn, TheOldFileStaysUntilTheNewOneIsClosedAndNothingIsBesideIt) {
  // The folder lies on the file system under test, since whether unnamed files are offered depends
  // on it.
  TempFolder folder(GetParam());
  folder.Write("out.scr", "old");
  // 0640 differs from the 0644 that a new file gets under a common umask, so the check at the end
  // shows that the mode was carried over.
  chmod((folder / "out.scr").c_str(), 0640);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto file = platform->CreateReplacement(folder / "out.scr", nullptr, error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("new", 3), std::nullopt);
  // Readers of the path see the old contents until Close puts the new file in place.
  EXPECT_EQ(folder.Read("out.scr"), "old");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.scr"});
  EXPECT_EQ(file->Close(), std::nullopt);
  EXPECT_EQ(folder.Read("out.scr"), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.scr"});
  struct stat info {};
  ASSERT_EQ(stat((folder / "out.scr").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the old file's permissions
}

INSTANTIATE_TEST_SUITE_P(Posix, ReplacementOn, ::testing::Values("/tmp", "/dev/shm"),
                         [](const auto& test) {
                           // The paths contain slashes, which a test name may not, hence the two
                           // words.
                           return std::string(test.param == "/tmp" ? "Disk" : "Memory");
                         });

TEST(CreateReplacement, AbandonedOrDroppedItLeavesTheOldFileAlone) {
  TempFolder folder;
  folder.Write("out.scr", "old");
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto abandoned = platform->CreateReplacement(folder / "out.scr", nullptr, error);
  ASSERT_NE(abandoned, nullptr);
  abandoned->Write("new", 3);
  // The object stays alive after Abandon while a second replacement of the same target is made, so
  // the two must not disturb each other.
  abandoned->Abandon();
  auto dropped = platform->CreateReplacement(folder / "out.scr", nullptr, error);
  ASSERT_NE(dropped, nullptr);
  dropped->Write("new", 3);
  // Destroying it without Close must discard the new contents just as Abandon does.
  dropped.reset();
  EXPECT_EQ(folder.Read("out.scr"), "old");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.scr"});
}

TEST(CreateReplacement, ALinkStaysALink) {
  TempFolder folder;
  mkdir((folder / "sub").c_str(), 0755);
  folder.Write("sub/real.scr", "old");
  // The target is relative to the link's folder, not to the working directory of the test, so
  // following it correctly needs the link's own location.
  ASSERT_EQ(symlink("sub/real.scr", (folder / "out.scr").c_str()), 0);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto file = platform->CreateReplacement(folder / "out.scr", nullptr, error);
  ASSERT_NE(file, nullptr);
  file->Write("new", 3);
  EXPECT_EQ(file->Close(), std::nullopt);
  struct stat info {};
  // lstat examines the link itself; stat would follow it and report a regular file in either case.
  ASSERT_EQ(lstat((folder / "out.scr").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // The new contents went into the file behind the link.
  EXPECT_EQ(folder.Read("sub/real.scr"), "new");
}

// Both kinds of temporary: the unnamed one has no name in the folder while
// it is written, the named one has; what a signal handler removes of an
// unfinished one leaves the folder as it was, and a finished one is the file.
class ReplacementKind : public ::testing::TestWithParam<TemporaryKind> {};

TEST_P(ReplacementKind, NothingIsLeftAndTheFinishedOneIsTheFile) {
  TempFolder folder;
  folder.Write("out.scr", "old");
  const std::string target = folder / "out.scr";
  ErrorNumber error = kNotSet;
  // Called directly because the Platform interface has no way to choose the kind of temporary.
  auto interrupted = CreateReplacementFile(target, nullptr, error, GetParam());
  ASSERT_NE(interrupted, nullptr);
  EXPECT_EQ(interrupted->Write("new", 3), std::nullopt);
  // A named temporary stands beside "out.scr", which makes 2 names; an unnamed one leaves 1.
  EXPECT_EQ(Names(folder).size(), GetParam() == TemporaryKind::named ? 2u : 1u);
  // The same call that the platform's handler makes when a signal ends the program.
  RemoveUnfinishedReplacement();
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.scr"});
  // The object is destroyed after its temporary is gone; this must not touch the old file.
  interrupted.reset();
  EXPECT_EQ(folder.Read("out.scr"), "old");
  // A new replacement must work after the interrupted one, so the cleanup may leave no state that
  // blocks it.
  auto finished = CreateReplacementFile(target, nullptr, error, GetParam());
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->Write("new", 3), std::nullopt);
  EXPECT_EQ(finished->Close(), std::nullopt);
  EXPECT_EQ(folder.Read("out.scr"), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.scr"});
  EXPECT_EQ(error, kNotSet);
}

INSTANTIATE_TEST_SUITE_P(Posix, ReplacementKind,
                         ::testing::Values(TemporaryKind::unnamedWhereOffered,
                                           TemporaryKind::named),
                         [](const auto& test) {
                           return std::string(test.param == TemporaryKind::named ? "Named"
                                                                                 : "Unnamed");
                         });

// A link at the output path in a folder of its own mode and owner, owned by
// `linkOwner`, pointing at a script elsewhere: followed only as the kernel
// would follow it under fs.protected_symlinks=1.
struct SharedLinkCase {
  const char* name;
  // Given to chmod as it stands, sticky bit (01000) included.
  mode_t folderMode;
  uid_t folderOwner;
  uid_t linkOwner;  // 0: the user's own (the tests run as root)
  // Whether the replacement goes through the link to the script or is refused with an access
  // error.
  bool followed;
};

// GoogleTest finds this by the parameter's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const SharedLinkCase& c, std::ostream* os) { *os << c.name; }

class LinkInSharedFolder : public ::testing::TestWithParam<SharedLinkCase> {};

TEST_P(LinkInSharedFolder, IsFollowedOnlyAsTheKernelWould) {
  const SharedLinkCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  TempFolder folder;
  // The link lies in "shared" and its script in "own", so the owner and mode under test apply to
  // the link's folder alone.
  mkdir((folder / "shared").c_str(), 0755);
  mkdir((folder / "own").c_str(), 0755);
  folder.Write("own/real.scr", "old");
  const std::string link = folder / "shared/out.scr";
  ASSERT_EQ(symlink((folder / "own/real.scr").c_str(), link.c_str()), 0);
  // lchown changes the link; chown would follow it and change the script's owner.
  ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
  ASSERT_EQ(chown((folder / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
  // Set with chmod because the mode given to mkdir is reduced by the umask.
  ASSERT_EQ(chmod((folder / "shared").c_str(), c.folderMode), 0);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto file = platform->CreateReplacement(link, nullptr, error);
  if (c.followed) {
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("new", 3), std::nullopt);
    EXPECT_EQ(file->Close(), std::nullopt);
    EXPECT_EQ(folder.Read("own/real.scr"), "new");
  } else {
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, ErrorNumber::pathFileAccessError);
    // A refused replacement leaves the script behind the link as it was.
    EXPECT_EQ(folder.Read("own/real.scr"), "old");
  }
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));  // the link stays a link either way
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"own", "shared"}));
}

// A link is refused when its folder is both sticky and writable by others, and the link belongs
// neither to the user following it nor to the folder's owner. The first case meets all of this:
// 01777, folder of 0, link of 12345, followed by 0. Each of the others breaks one condition: own
// link, link of the folder's owner, no sticky bit (0777), no write for others (01755).
INSTANTIATE_TEST_SUITE_P(
    Posix, LinkInSharedFolder,
    ::testing::Values(
        SharedLinkCase{"AnotherUsersLinkInAStickyFolder", 01777, 0, 12345, false},
        SharedLinkCase{"OwnLinkInAStickyFolder", 01777, 0, 0, true},
        SharedLinkCase{"FolderOwnersLinkInTheirStickyFolder", 01777, 12345, 12345, true},
        SharedLinkCase{"AnotherUsersLinkInAFolderWithoutStickyBit", 0777, 0, 12345, true},
        SharedLinkCase{"AnotherUsersLinkInAStickyFolderOnlyTheOwnerWrites", 01755, 0, 12345, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CreateReplacement, TheOpenBitmapAndAReadOnlyFileAreRefused) {
  TempFolder folder;
  folder.Write("pic.bmp", "BM");
  folder.Write("locked.scr", "old");
  chmod((folder / "locked.scr").c_str(), 0444);
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  auto input = platform->OpenInput(folder / "pic.bmp", error);
  ASSERT_NE(input, nullptr);
  // The check against the open input holds for replacements too, although they do not truncate the
  // file they replace.
  EXPECT_EQ(platform->CreateReplacement(folder / "pic.bmp", input.get(), error), nullptr);
  EXPECT_EQ(error, ErrorNumber::fileAlreadyOpen);
  if (geteuid() != 0) {  // root may write anything
    EXPECT_EQ(platform->CreateReplacement(folder / "locked.scr", nullptr, error), nullptr);
    EXPECT_EQ(error, ErrorNumber::pathFileAccessError);
  }
  // Neither a refusal nor the check for a read-only file leaves a temporary in the folder.
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"locked.scr", "pic.bmp"}));
}

TEST(CreateReplacement, ADeviceIsWrittenDirectly) {
  auto platform = MakePosixPlatform();
  ErrorNumber error = kNotSet;
  // Putting a new regular file in place of a device would destroy the device's name, so the bytes
  // must go to the device itself. That the write already reports the full disk shows that they
  // did.
  auto file = platform->CreateReplacement("/dev/full", nullptr, error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("x", 1), ErrorNumber::diskFull);
}

TEST(StandardStreams, InputBytesThenTheEndForGood) {
  TempFolder folder;
  std::string data(200000, '\0');
  // 13 is odd, so the pattern runs through all 256 byte values. 255 must arrive as 255 and not as
  // a negative number, which would end the loop below early.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 % 256);
  folder.Write("in", data);
  int fd = open((folder / "in").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string read;
  int end1, end2;
  {
    Redirect redirect(STDIN_FILENO, fd);
    auto platform = MakePosixPlatform();
    // Stops at the first negative result, the end of the input. 200000 bytes are about three times
    // the platform's buffer of 65536, so refilling it is covered too.
    for (int byte; (byte = platform->ReadInputByte()) >= 0;)
      read.push_back(static_cast<char>(byte));
    end1 = platform->ReadInputByte();
    // Even with a timeout of 0 the answer is the end and not a timeout, because the platform
    // remembers the end and checks it before waiting.
    end2 = platform->ReadInputByte(0);
  }
  close(fd);
  EXPECT_TRUE(read == data);
  EXPECT_EQ(end1, kInputEnded);
  EXPECT_EQ(end2, kInputEnded);
}

TEST(StandardStreams, TimeoutOnlyWhileNothingCame) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int first, second, third, fourth;
  {
    Redirect redirect(STDIN_FILENO, pipeFds[0]);
    auto platform = MakePosixPlatform();
    EXPECT_FALSE(platform->InputIsTerminal());
    // The pipe is empty but its writer is still open, so there is neither a byte nor an end to
    // report.
    first = platform->ReadInputByte(0);
    ASSERT_EQ(write(pipeFds[1], "k", 1), 1);
    second = platform->ReadInputByte(1000);
    // With the last writer gone the pipe becomes ready with an end, so the next read returns that
    // at once and does not use up its timeout.
    close(pipeFds[1]);
    third = platform->ReadInputByte(1000);
    fourth = platform->ReadInputByte();
  }
  close(pipeFds[0]);
  EXPECT_EQ(first, kInputTimedOut);
  EXPECT_EQ(second, 'k');
  EXPECT_EQ(third, kInputEnded);
  EXPECT_EQ(fourth, kInputEnded);
}

TEST(StandardStreams, OutputAndDiagnosticsArriveWhole) {
  TempFolder folder;
  std::string data(1 << 20, 'x');
  // A byte outside ASCII at every 97th place would show a conversion of characters on the way out.
  for (std::size_t i = 0; i < data.size(); i += 97) data[i] = static_cast<char>(0x81);
  int out = open((folder / "out").c_str(), O_WRONLY | O_CREAT, 0644);
  int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT, 0644);
  {
    // While these two live, whatever the test itself prints would land in the files, so the checks
    // wait until the block is closed.
    Redirect redirectOut(STDOUT_FILENO, out);
    Redirect redirectErr(STDERR_FILENO, err);
    auto platform = MakePosixPlatform();
    platform->WriteOutput(data);
    platform->WriteDiagnostic("end of input\n");
  }
  close(out);
  close(err);
  EXPECT_TRUE(folder.Read("out") == data);
  EXPECT_EQ(folder.Read("err"), "end of input\n");
}

// --- the terminal ---

// A pseudo-terminal for a child: the child's standard input and output.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the test process from getting this terminal as its controlling one.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // On failure `slave_` stays -1 and ok() is false, which the tests take as the reason to skip.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) slave_ = open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  // Makes the terminal the child's standard input and output.
  void Attach() const {
    // Standard error is left alone, so messages of the child do not mix with what Drain reads.
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
  }
  std::string Drain() const {
    std::string text;
    char block[256];
    struct pollfd wait {
      master_, POLLIN, 0
    };
    // Returns once nothing has come for 200 ms, so it needs no count of what to expect. The
    // parent's own slave descriptor keeps the terminal open after the child has ended, and its
    // output can still be read.
    while (poll(&wait, 1, 200) > 0 && (wait.revents & POLLIN)) {
      ssize_t count = read(master_, block, sizeof block);
      if (count <= 0) break;
      text.append(block, static_cast<std::size_t>(count));
    }
    return text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Settings belong to the terminal and not to a descriptor, so the parent can check through slave()
// what a child did. If the settings cannot be read, the answer is false.
bool IsCooked(int fd) {
  struct termios settings {};
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
}

TEST(Terminal, RawModeOnlyBetweenEnterAndLeave) {
  PseudoTerminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(IsCooked(terminal.slave()));
  int result = RunInChild([&] {
    terminal.Attach();
    auto platform = MakePosixPlatform();
    // Each step that fails has an exit status of its own, so the result printed by the parent
    // tells which one it was.
    if (!platform->InputIsTerminal() || !platform->OutputIsTerminal()) return 1;
    platform->EnterRawMode();
    struct termios raw {};
    if (tcgetattr(STDIN_FILENO, &raw) != 0) return 2;
    if (raw.c_lflag & (ICANON | ECHO)) return 3;
    // Raw mode turns off lines and echo but keeps ISIG, so Ctrl-C still becomes a signal.
    if (!(raw.c_lflag & ISIG)) return 4;
    // A read returns as soon as one byte is there and has no timer of its own; timeouts are
    // handled by waiting before the read.
    if (raw.c_cc[VMIN] != 1 || raw.c_cc[VTIME] != 0) return 5;
    platform->LeaveRawMode();
    if (!IsCooked(STDIN_FILENO)) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(IsCooked(terminal.slave()));
}

TEST(Terminal, RestoredAtExitWhileRaw) {
  PseudoTerminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
  int result = RunInChild([&] {
    terminal.Attach();
    auto platform = MakePosixPlatform();
    platform->EnterRawMode();
    if (IsCooked(STDIN_FILENO)) return 1;
    // std::exit runs the exit handlers but does not destroy local objects, so the platform's
    // destructor cannot be what restores the terminal. The plain return used by other bodies would
    // end in _exit and skip the handlers.
    std::exit(0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(IsCooked(terminal.slave()));
}

class TerminalSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminalSignal, RestoresResetsColoursAndEndsAsTheSignal) {
  PseudoTerminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
  const int signalNumber = GetParam();
  struct sigaction current {};
  sigaction(signalNumber, nullptr, &current);
  // The platform leaves an ignored signal ignored, and the child inherits that, so it would
  // survive the raise.
  if (current.sa_handler == SIG_IGN) GTEST_SKIP() << "the signal is ignored by this test run";
  int result = RunInChild([&] {
    terminal.Attach();
    struct rlimit noCore {
      0, 0
    };
    // The default action of SIGQUIT writes a core file; a limit of 0 prevents that.
    setrlimit(RLIMIT_CORE, &noCore);
    auto platform = MakePosixPlatform();
    // Set before the signal because the handler can do no more than write the bytes already
    // stored.
    platform->SetTerminalFarewell("\x1b[0m\r\n");
    platform->EnterRawMode();
    if (IsCooked(STDIN_FILENO)) return 1;
    raise(signalNumber);
    // Reached only if the signal did not end the child, which the check for 1000 + the signal then
    // shows.
    return 2;
  });
  EXPECT_EQ(result, 1000 + signalNumber);
  EXPECT_TRUE(IsCooked(terminal.slave()));
  // The farewell: attributes reset, and the shell's prompt on a line of its own.
  std::string shown = terminal.Drain();
  // Looks for the bytes up to "\r" only: the terminal turns "\n" into "\r\n" on output, so the
  // farewell's "\r\n" arrives as "\r\r\n".
  EXPECT_NE(shown.find("\x1b[0m\r"), std::string::npos);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Posix, TerminalSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& test) {
                           return std::string(test.param == SIGINT    ? "Interrupt"
                                              : test.param == SIGTERM ? "Terminate"
                                              : test.param == SIGHUP  ? "HangUp"
                                                                      : "Quit");
                         });

TEST(Terminal, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PseudoTerminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
  // Forked by hand because RunInChild waits for the end of its child, and this one has to be seen
  // stopped in between.
  pid_t pid = fork();
  if (pid == 0) {
    terminal.Attach();
    auto platform = MakePosixPlatform();
    platform->EnterRawMode();
    // The platform's handler restores the terminal and raises the signal again, and the child
    // stops inside that handler. It returns from here after SIGCONT, with raw mode set again.
    raise(SIGTSTP);
    // Continued: raw again, until it is left.
    if (IsCooked(STDIN_FILENO)) _exit(1);
    platform->LeaveRawMode();
    _exit(IsCooked(STDIN_FILENO) ? 0 : 2);
  }
  int status = 0;
  // WUNTRACED makes waitpid return for a stopped child as well as for one that ended.
  while (waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  if (!WIFSTOPPED(status)) {
    // An orphaned process group is not stopped by SIGTSTP.
    GTEST_SKIP() << "the stop signal was discarded here";
  }
  // Checked while the child is stopped, as the shell would find the terminal.
  EXPECT_TRUE(IsCooked(terminal.slave()));
  kill(pid, SIGCONT);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(IsCooked(terminal.slave()));
}

TEST(Terminal, NothingHappensWithoutATerminal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  {
    Redirect redirect(STDIN_FILENO, pipeFds[0]);
    auto platform = MakePosixPlatform();
    // The input is a pipe, so there are no settings to save or change; both calls have to pass
    // without effect.
    platform->EnterRawMode();
    platform->LeaveRawMode();
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// --- clock and memory ---

// The line editor measures the terminal it draws on, and hears of a resize
// while it waits for a key.
TEST(Terminal, WidthAndResizeWhileWaitingForAKey) {
  PseudoTerminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 57;
  // Set before the fork, so the child finds 57 columns when it first asks. The size belongs to the
  // terminal, so setting it through the parent's descriptor is enough.
  ioctl(terminal.slave(), TIOCSWINSZ, &size);
  // Forked by hand because the parent has to send signals while the child runs, and RunInChild
  // would just wait.
  pid_t pid = fork();
  if (pid == 0) {
    terminal.Attach();
    auto platform = MakePosixPlatform();
    if (platform->TerminalWidth() != 57) _exit(1);
    platform->EnterRawMode();
    // No key is ever sent, so the resize is what makes this return.
    int byte = platform->ReadInputByte();
    platform->LeaveRawMode();
    if (byte != kWindowResized) _exit(2);
    // The first call reports the resize and clears it, so the second must say no.
    if (!platform->TakeWindowResized() || platform->TakeWindowResized()) _exit(3);
    _exit(platform->TerminalWidth() == 99 ? 0 : 4);
  }
  // Once the child waits for a key in raw mode, the window is resized. The
  // child has no controlling terminal to tell it; the test does, and again
  // should the first signal come just before the read.
  for (int i = 0; i < 100 && IsCooked(terminal.slave()); ++i) usleep(20000);
  size.ws_col = 99;
  ioctl(terminal.slave(), TIOCSWINSZ, &size);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i) {
    // Sent at the start and then once a second. A signal that arrives before the child is inside
    // its read sets the flag but interrupts nothing; a later one does.
    if (i % 10 == 0) kill(pid, SIGWINCH);
    usleep(100000);
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    // After about 5 seconds a child that never noticed is killed, so the test fails at the
    // WIFEXITED check and does not hang.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Terminal, NoTerminalToDrawOnHasNoWidth) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int result = RunInChild([&] {
    // Neither end of a pipe is a terminal, so the platform has nothing to draw on and does not try
    // /dev/tty either.
    dup2(pipeFds[0], STDIN_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    auto platform = MakePosixPlatform();
    // The width itself is the exit status, and 0 is the platform's answer for no terminal.
    return platform->TerminalWidth();
  });
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(result, 0);
}

TEST(Folders, ListsNamesAndTellsFoldersApart) {
  TempFolder folder;
  folder.Write("logo.bmp", "");
  folder.Write(".hidden", "");
  ASSERT_EQ(mkdir((folder / "pics").c_str(), 0755), 0);
  // A link to a folder must be listed as a folder, so the entry's kind is that of its target.
  ASSERT_EQ(symlink("pics", (folder / "link").c_str()), 0);
  auto platform = MakePosixPlatform();
  auto entries = platform->ListFolder(folder.path());
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const FolderEntry& entry : *entries)
    names.push_back(entry.name + (entry.isFolder ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "link/", "logo.bmp", "pics/"}));
  // A folder that cannot be listed gives no list at all, which differs from an empty one.
  EXPECT_FALSE(platform->ListFolder(folder / "missing"));
}

TEST(Environment, ValueOrNothing) {
  auto platform = MakePosixPlatform();
  // Set but empty and not set at all are different answers, so both are checked under one name.
  setenv("PIXTRACE_TEST_VALUE", "", 1);
  EXPECT_EQ(platform->EnvironmentValue("PIXTRACE_TEST_VALUE"), std::optional<std::string>(""));
  unsetenv("PIXTRACE_TEST_VALUE");
  EXPECT_EQ(platform->EnvironmentValue("PIXTRACE_TEST_VALUE"), std::nullopt);
}

TEST(Clock, TimeOfDayWithHundredths) {
  auto platform = MakePosixPlatform();
  for (int i = 0; i < 3; ++i) {
    double now = platform->SecondsSinceMidnight();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 86400);
    // The time must be a whole number of hundredths, e.g. 43200.25 gives 4320025. The tolerance is
    // there because most hundredths have no exact binary form.
    EXPECT_NEAR(now * 100, std::round(now * 100), 1e-6);
    platform->Sleep(0.01);
  }
  // Nothing to wait for: these return at once.
  platform->Sleep(0);
  // Negative and NaN lengths count as no wait; NaN fails every comparison, so it has to be covered
  // apart from the negative one.
  platform->Sleep(-5);
  platform->Sleep(std::nan(""));
}

// Finds the line that begins with the field and a colon and converts its kB to bytes: "VmSize:
// 2048 kB" gives 2097152. stod skips the blanks before the number and stops at the unit. The
// result is -1 when there is no such line.
double StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(std::string(field) + ":", 0) == 0)
      return std::stod(line.substr(std::strlen(field) + 1)) * 1024;
  return -1;
}

// The free memory a child sees after lowering one of its limits to what it
// uses now plus `headroom`.
struct LimitedMemory {
  // -1 means that nothing was measured, which the tests tell apart from a real figure with
  // ASSERT_GE.
  double before = -1;
  double after = -1;
};

LimitedMemory MeasureUnderLimit(int resource, const char* field, double headroom) {
  // Two doubles do not fit into an exit status, so the child sends them through this pipe.
  int fds[2];
  if (pipe(fds) != 0) return {};
  int result = RunInChild([&] {
    auto platform = MakePosixPlatform();
    LimitedMemory measured;
    measured.before = platform->FreeMemory();
    // Read after the platform exists and has measured once, so the memory taken for that is part
    // of what is in use.
    double used = StatusBytes(field);
    if (used < 0) return 2;
    struct rlimit limit {};
    getrlimit(resource, &limit);
    // Just the soft limit is lowered; it is the one in force. With 100 MiB in use and 256 MiB of
    // headroom it becomes 356 MiB.
    limit.rlim_cur = static_cast<rlim_t>(used + headroom);
    // The kernel refuses a soft limit above the hard one, so such a system is reported as not
    // measurable.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) return 3;
    if (setrlimit(resource, &limit) != 0) return 4;
    measured.after = platform->FreeMemory();
    // The struct is far smaller than a pipe's buffer, so the child can write it and end before the
    // parent reads.
    return write(fds[1], &measured, sizeof measured) == sizeof measured ? 0 : 5;
  });
  // With the parent's writing end closed, a read from an empty pipe returns at once and does not
  // wait for a writer.
  close(fds[1]);
  LimitedMemory measured;
  // A failed child or a short read falls back to the defaults, so a half-filled result does not
  // get out.
  if (result != 0 || read(fds[0], &measured, sizeof measured) != sizeof measured) measured = {};
  close(fds[0]);
  return measured;
}

TEST(FreeMemory, IsAFiniteFigure) {
  double free = MakePosixPlatform()->FreeMemory();
  EXPECT_TRUE(std::isfinite(free));
  EXPECT_GT(free, 0);
}

TEST(FreeMemory, ShrinksUnderALowerAddressSpaceLimit) {
  const double headroom = 256.0 * 1024 * 1024;
  LimitedMemory measured = MeasureUnderLimit(RLIMIT_AS, "VmSize", headroom);
  ASSERT_GE(measured.after, 0) << "the child could not measure";
  // The figure may not exceed what the limit leaves. It may be somewhat less, because the child
  // can use a little more memory after its use was read; falling below half would mean that
  // something else was measured.
  EXPECT_LE(measured.after, headroom);
  EXPECT_GT(measured.after, headroom / 2);
  // Lowering a limit must not make more memory appear free than before.
  EXPECT_LE(measured.after, measured.before);
}

TEST(FreeMemory, ShrinksUnderALowerDataLimit) {
  const double headroom = 128.0 * 1024 * 1024;
  // The same bounds as for the address space, but against RLIMIT_DATA, whose use is the VmData
  // field, so each limit is seen to count on its own.
  LimitedMemory measured = MeasureUnderLimit(RLIMIT_DATA, "VmData", headroom);
  ASSERT_GE(measured.after, 0) << "the child could not measure";
  EXPECT_LE(measured.after, headroom);
  EXPECT_GT(measured.after, headroom / 2);
  EXPECT_LE(measured.after, measured.before);
}

}  // namespace
}  // namespace pixtrace
