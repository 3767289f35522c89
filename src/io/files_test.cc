/*
 * Tests the buffered bitmap reader and script writer against a fake platform that keeps files in
 * memory and can be told to fail. The reader's tests follow a file from probe and open through
 * single and bulk reads to the close, watching the byte count and the end state. The writer's
 * tests check the bytes that arrive, the column, and the moment at which a failing disk is
 * noticed. Because both classes work through a 256 KiB buffer, many sizes here are chosen around
 * that number: an error shows only when a block is really read or written, not at the call that
 * asked for the byte.
 */
#include "io/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/run_error.h"
#include "os/platform-fake.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using test::ErrorOf;

// The i / 251 term keeps the blocks apart. With i * 7 alone the bytes would repeat every 256, all
// 256 KiB blocks would be equal, and a swapped or repeated block would go unnoticed.
std::string Pattern(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

// A platform whose input files fail on the read after `goodReads` reads.
class FailingReadPlatform : public FakePlatform {
 public:
  // Both fields are looked up at each read through the owner, so a test may set them before or
  // after it opens the file.
  ErrorNumber readError = ErrorNumber::deviceIoError;
  int goodReads = 0;

  std::unique_ptr<InputFile> OpenInput(const std::string& /*path*/,
                                       ErrorNumber& /*error*/) override {
    return std::make_unique<Failing>(*this);
  }

 private:
  class Failing : public InputFile {
   public:
    explicit Failing(FailingReadPlatform& owner) : owner_(owner) {}
    ReadResult Read(unsigned char* buffer, std::size_t size) override {
      // With goodReads at 1 the first read compares 0 and succeeds, the second compares 1 and
      // fails. At the default of 0 the very first read fails.
      if (reads_++ >= owner_.goodReads) return {0, owner_.readError};
      // Fills the whole request, so one good read through BitmapFile's buffer supplies exactly 256
      // * 1024 bytes.
      std::fill(buffer, buffer + size, 'A');
      return {size, std::nullopt};
    }

   private:
    FailingReadPlatform& owner_;
    int reads_ = 0;
  };
};

// An empty `error` means that the probe must succeed.
struct ProbeCase {
  const char* name;
  std::string path;
  std::optional<ErrorNumber> error;
};

class BitmapProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(BitmapProbe, RaisesTheFileError) {
  FakePlatform platform;
  platform.files["empty.bmp"] = "";
  // The literal is split because a hex escape takes every hex digit that follows, and the B of
  // "BM" is one.
  platform.files["eof.bmp"] = std::string(
      "\x1a"
      "BM",
      3);
  platform.files["good.bmp"] = "BM";
  platform.files["dir/good.bmp"] = "BM";
  platform.folders.insert("dir");
  platform.openErrors["locked.bmp"] = ErrorNumber::pathFileAccessError;
  BitmapFile file(platform);
  EXPECT_EQ(ErrorOf([&] { file.Probe(GetParam().path); }), GetParam().error);
  // Probe reads through a file object of its own, so the BitmapFile stays closed whether the probe
  // succeeds or raises.
  EXPECT_FALSE(file.isOpen());
}

// The NUL path is given its length of 10, as otherwise the string would end at the NUL and be the
// good name. Probe refuses it before the platform is asked.
INSTANTIATE_TEST_SUITE_P(
    Files, BitmapProbe,
    ::testing::Values(ProbeCase{"Good", "good.bmp", std::nullopt},
                      ProbeCase{"GoodInFolder", "dir/good.bmp", std::nullopt},
                      ProbeCase{"EmptyPath", "", ErrorNumber::badFileNumber},
                      ProbeCase{"NulInPath", std::string("good.bmp\0x", 10),
                                ErrorNumber::badFileName},
                      ProbeCase{"Missing", "missing.bmp", ErrorNumber::fileNotFound},
                      ProbeCase{"MissingFolder", "nodir/x.bmp", ErrorNumber::pathNotFound},
                      ProbeCase{"PlatformError", "locked.bmp", ErrorNumber::pathFileAccessError},
                      ProbeCase{"EmptyFile", "empty.bmp", ErrorNumber::inputPastEnd},
                      ProbeCase{"EndOfFileMark", "eof.bmp", ErrorNumber::inputPastEnd}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BitmapFileOpen, RaisesTheFileError) {
  FakePlatform platform;
  platform.openErrors["locked.bmp"] = ErrorNumber::diskWriteProtected;
  BitmapFile file(platform);
  EXPECT_EQ(ErrorOf([&] { file.Open(""); }), ErrorNumber::badFileNumber);
  EXPECT_EQ(ErrorOf([&] { file.Open(std::string("a\0b", 3)); }), ErrorNumber::badFileName);
  EXPECT_EQ(ErrorOf([&] { file.Open("missing.bmp"); }), ErrorNumber::fileNotFound);
  EXPECT_EQ(ErrorOf([&] { file.Open("locked.bmp"); }), ErrorNumber::diskWriteProtected);
  EXPECT_FALSE(file.isOpen());
  // A failed open for reading must not create the file.
  EXPECT_TRUE(platform.files.count("missing.bmp") == 0);
}

TEST(BitmapFileOpen, TerminalPathIsOpenedInTheLocalesEncoding) {
  struct Case {
    bool terminal;
    bool utf8;
    std::string fileName;  // the name the file has on disk
  };
  // In code page 850 byte 0x81 is ü and 0x8E is Ä. Only a terminal together with a UTF-8 locale
  // has them converted; in the other two cases the file is found under the bytes as typed.
  const Case cases[] = {
      {true, true, "f\xc3\xbcr \xc3\x84rger.bmp"},
      {false, true,
       "f\x81r \x8e"
       "rger.bmp"},
      {true, false,
       "f\x81r \x8e"
       "rger.bmp"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.inputIsTerminal = c.terminal;
    platform.utf8 = c.utf8;
    platform.files[c.fileName] = "BM";
    BitmapFile file(platform);
    const std::string typed =
        "f\x81r \x8e"
        "rger.bmp";
    // Probe and Open must convert the name alike, or a path that passes the probe could then fail
    // to open.
    EXPECT_EQ(ErrorOf([&] { file.Probe(typed); }), std::nullopt) << c.terminal << c.utf8;
    EXPECT_EQ(ErrorOf([&] { file.Open(typed); }), std::nullopt) << c.terminal << c.utf8;
    EXPECT_EQ(file.ReadByte(), 'B');
  }
}

TEST(BitmapFileOpen, AlreadyOpenIsError55) {
  FakePlatform platform;
  platform.files["a.bmp"] = "BM";
  BitmapFile file(platform);
  file.Open("a.bmp");
  EXPECT_EQ(ErrorOf([&] { file.Open("a.bmp"); }), ErrorNumber::fileAlreadyOpen);
  // A probe is refused as well while a bitmap is open, even for the same path, and the open file
  // is left alone.
  EXPECT_EQ(ErrorOf([&] { file.Probe("a.bmp"); }), ErrorNumber::fileAlreadyOpen);
  EXPECT_TRUE(file.isOpen());
}

TEST(BitmapFileRead, CountsEveryByteAndEndsWithoutError) {
  FakePlatform platform;
  // The bytes 0 and 0xFF are the delicate ones: 0 must not end the text, and 0xFF must come back
  // as 255, not as the -1 that means the end.
  platform.files["a.bmp"] = std::string("B\0\xff", 3);
  BitmapFile file(platform);
  file.Open("a.bmp");
  EXPECT_EQ(file.bytesRead(), 0);
  EXPECT_EQ(file.ReadByte(), 'B');
  EXPECT_EQ(file.ReadByte(), 0);
  EXPECT_EQ(file.ReadByte(), 0xFF);
  // Reading the last byte does not set the end state; only a read at the end.
  EXPECT_FALSE(file.atEnd());
  EXPECT_EQ(file.bytesRead(), 3);
  EXPECT_EQ(file.ReadByte(), -1);
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.bytesRead(), 3);
  // Once the end state is set, further reads return -1 without asking the file again, and the
  // count stays at 3.
  EXPECT_EQ(file.ReadByte(), -1);
  EXPECT_EQ(file.bytesRead(), 3);
}

TEST(BitmapFileRead, LargeFileArrivesWholeAndInOrder) {
  // Three full buffers and 17 bytes more, so the reader has to refill at least three times after
  // the first block, the last time with a short one.
  const std::string data = Pattern(3 * 256 * 1024 + 17);
  FakePlatform platform;
  platform.files["big.bmp"] = data;
  BitmapFile file(platform);
  file.Open("big.bmp");
  std::string read;
  for (int byte; (byte = file.ReadByte()) >= 0;) read.push_back(static_cast<char>(byte));
  EXPECT_TRUE(read == data);
  EXPECT_EQ(file.bytesRead(), static_cast<int64_t>(data.size()));
  EXPECT_TRUE(file.atEnd());
}

TEST(BitmapFileRead, ByteCodeAtTheEndIsError5) {
  FakePlatform platform;
  platform.files["a.bmp"] = "B";
  BitmapFile file(platform);
  file.Open("a.bmp");
  EXPECT_EQ(file.ReadByteCode(), 'B');
  // ReadByteCode turns the -1 of ReadByte into an error, and the byte count does not move.
  EXPECT_EQ(ErrorOf([&] { file.ReadByteCode(); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(file.bytesRead(), 1);
}

TEST(BitmapFileRead, ReadErrorIsRaisedWithItsNumber) {
  FailingReadPlatform platform;
  platform.readError = ErrorNumber::deviceIoError;
  // One good read fills the buffer, so 262144 bytes are handed out before the refill fails.
  platform.goodReads = 1;
  BitmapFile file(platform);
  file.Open("x.bmp");
  int64_t count = 0;
  const std::optional<ErrorNumber> error = ErrorOf([&] {
    while (file.ReadByte() >= 0) ++count;
  });
  EXPECT_EQ(error, ErrorNumber::deviceIoError);
  EXPECT_EQ(count, 256 * 1024);
  EXPECT_EQ(file.bytesRead(), count);
  // A failed read is not the end of the file; the error is raised before the end state could be
  // set.
  EXPECT_FALSE(file.atEnd());
}

// Bulk reads give the same bytes, counts and end state as one-byte reads,
// mixed with them in any order and across buffer refills.
TEST(BitmapFileRead, BulkReadsMatchOneByteReads) {
  const std::string data = Pattern(2 * 256 * 1024 + 100);
  FakePlatform platform;
  platform.files["big.bmp"] = data;
  BitmapFile file(platform);
  file.Open("big.bmp");
  std::string read;
  const std::size_t sizes[] = {1, 7, 0, 4096, 256 * 1024, 3};
  // The end state is set only by a read that finds nothing left, so the loop goes on past the last
  // byte until one such read was made.
  for (int step = 0; !file.atEnd(); ++step) {
    // Every third step takes a single byte, so both kinds of read move the same buffer position
    // and the same count.
    if (step % 3 == 2) {
      const int byte = file.ReadByte();
      if (byte >= 0) read.push_back(static_cast<char>(byte));
    } else {
      const std::size_t most = sizes[static_cast<std::size_t>(step) % 6];
      // A bulk read never crosses a refill. The first four steps take 1 + 7 + 1 + 4096 = 4105
      // bytes, so the request for 256 KiB that follows gets at most the 258039 left in the buffer.
      std::span<const unsigned char> bytes = file.ReadBytes(most);
      EXPECT_LE(bytes.size(), most);
      if (most > 0 && bytes.empty()) {
        EXPECT_TRUE(file.atEnd());
      }
      read.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(file.bytesRead(), static_cast<int64_t>(read.size()));
  }
  EXPECT_TRUE(read == data);
  EXPECT_TRUE(file.ReadBytes(10).empty());
  EXPECT_EQ(file.bytesRead(), static_cast<int64_t>(data.size()));
}

TEST(BitmapFileRead, BulkReadStopsAtTheLastByteWithoutTheEndState) {
  FakePlatform platform;
  platform.files["a.bmp"] = "ABC";
  BitmapFile file(platform);
  file.Open("a.bmp");
  // Ten bytes are asked for and three come. A short result alone does not mean the end; only the
  // empty one after it does.
  EXPECT_EQ(file.ReadBytes(10).size(), 3u);
  EXPECT_FALSE(file.atEnd());
  EXPECT_TRUE(file.ReadBytes(10).empty());
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.bytesRead(), 3);
}

TEST(BitmapFileRead, BulkReadRaisesTheReadErrorAfterTheBytesBeforeIt) {
  FailingReadPlatform platform;
  platform.readError = ErrorNumber::deviceIoError;
  platform.goodReads = 1;
  BitmapFile file(platform);
  file.Open("x.bmp");
  std::size_t count = 0;
  const std::optional<ErrorNumber> error = ErrorOf([&] {
    // Only the error ends this loop. After 262 reads of 1000 bytes and one of 144 the buffer is
    // empty, and the next call has to refill it.
    for (;;) count += file.ReadBytes(1000).size();
  });
  EXPECT_EQ(error, ErrorNumber::deviceIoError);
  EXPECT_EQ(count, 256u * 1024);
  EXPECT_EQ(file.bytesRead(), 256 * 1024);
}

TEST(BitmapFileRead, BulkReadOfAClosedFileIsBadFileNumber) {
  FakePlatform platform;
  BitmapFile file(platform);
  // With no file open the buffer is empty too, so the call reaches the refill, which raises the
  // error.
  EXPECT_EQ(ErrorOf([&] { file.ReadBytes(1); }), ErrorNumber::badFileNumber);
}

TEST(BitmapFileRead, ProbeReadErrorIsRaised) {
  FailingReadPlatform platform;
  platform.readError = ErrorNumber::diskMediaError;
  BitmapFile file(platform);
  // The first read fails with a count of 0. The error has to be looked at before the count, or
  // this would be reported as an empty file.
  EXPECT_EQ(ErrorOf([&] { file.Probe("x.bmp"); }), ErrorNumber::diskMediaError);
}

TEST(BitmapFileClose, DropsTheBufferAndReopensFromTheStart) {
  FakePlatform platform;
  platform.files["a.bmp"] = "ABC";
  BitmapFile file(platform);
  file.Open("a.bmp");
  // Leaves B and C in the buffer, so the close has something to drop.
  EXPECT_EQ(file.ReadByte(), 'A');
  file.Close();
  EXPECT_FALSE(file.isOpen());
  // Nothing buffered is handed out after the close.
  EXPECT_EQ(ErrorOf([&] { file.ReadByte(); }), ErrorNumber::badFileNumber);
  file.Close();  // closing a closed file does nothing
  file.Open("a.bmp");
  EXPECT_EQ(file.bytesRead(), 0);
  EXPECT_FALSE(file.atEnd());
  EXPECT_EQ(file.ReadByte(), 'A');
}

TEST(BitmapFileClose, EndStateGoesWithTheNextOpen) {
  FakePlatform platform;
  platform.files["a.bmp"] = "A";
  BitmapFile file(platform);
  file.Open("a.bmp");
  file.ReadByte();
  // Sets the end state, which Close leaves as it is. Open has to clear it, or the refill would
  // report the end before reading anything.
  EXPECT_EQ(file.ReadByte(), -1);
  file.Close();
  file.Open("a.bmp");
  EXPECT_FALSE(file.atEnd());
  EXPECT_EQ(file.ReadByte(), 'A');
}

class ScriptFileTest : public ::testing::Test {
 protected:
  // The platform is declared before the two files, which keep a reference to it, so it is built
  // first and destroyed last. The bitmap stays closed unless a test opens it.
  ScriptFileTest() : bitmap(platform), script(platform) {}
  FakePlatform platform;
  BitmapFile bitmap;
  ScriptFile script;
};

TEST_F(ScriptFileTest, EmptiesAndWritesCrLfLines) {
  platform.files["BMP.SCR"] = "old contents";
  script.Open("BMP.SCR", bitmap);
  EXPECT_TRUE(script.isOpen());
  // The old contents go at the open, before anything is written.
  EXPECT_EQ(platform.files["BMP.SCR"], "");
  EXPECT_FALSE(script.IsConsole());
  script.Put("GRID ");
  EXPECT_EQ(script.column(), 5);
  script.Put("ON;");
  EXPECT_EQ(script.column(), 8);
  script.LineEnd();
  EXPECT_EQ(script.column(), 0);
  // A last line without a line end stays in the buffer until Close writes it, and Close adds none.
  script.Put("SET");
  script.Close();
  EXPECT_FALSE(script.isOpen());
  EXPECT_EQ(platform.files["BMP.SCR"], "GRID ON;\r\nSET");
}

TEST_F(ScriptFileTest, AppendColumnFollowsTheBytesAfterTheLastLineEnd) {
  script.Open("BMP.SCR", bitmap);
  struct Step {
    std::string bytes;
    int column;
  };
  // Each column is traced from the step before: 4 for RECT, 6 more make 10, an empty piece adds
  // nothing, and after a line end only the bytes behind it count, so CIRCLE gives 6.
  const Step steps[] = {
      {"RECT", 4}, {" (1 2)", 10}, {"", 10}, {";\r\nCIRCLE", 6}, {"\r\n", 0}, {"abc\r\nde", 2},
  };
  std::string expected;
  for (const Step& step : steps) {
    script.Append(step.bytes.data(), step.bytes.size());
    expected += step.bytes;
    EXPECT_EQ(script.column(), step.column) << step.bytes;
  }
  script.Close();
  EXPECT_EQ(platform.files["BMP.SCR"], expected);
}

TEST_F(ScriptFileTest, LargeOutputArrivesWholeAndInOrder) {
  script.Open("BMP.SCR", bitmap);
  std::string expected;
  const std::string big = Pattern(600 * 1024);
  for (int i = 0; i < 20000; ++i) {
    std::string line = "RECT " + std::to_string(i) + ";";
    script.Put(line);
    script.LineEnd();
    expected += line + "\r\n";
    if (i == 9000) {
      // 600 KiB is more than the buffer holds, so the piece is written directly. The lines still
      // buffered must go out first, or the piece would overtake them.
      script.Append(big.data(), big.size());
      script.LineEnd();
      expected += big + "\r\n";
    }
  }
  script.Close();
  EXPECT_TRUE(platform.files["BMP.SCR"] == expected);
}

TEST_F(ScriptFileTest, SameFileAsTheBitmapIsError55AndNothingIsEmptied) {
  platform.files["BMP.SCR"] = "BM";
  bitmap.Open("BMP.SCR");
  EXPECT_EQ(ErrorOf([&] { script.Open("BMP.SCR", bitmap); }), ErrorNumber::fileAlreadyOpen);
  EXPECT_FALSE(script.isOpen());
  // The refusal has to come before the file is emptied, as otherwise the open bitmap would lose
  // its contents.
  EXPECT_EQ(platform.files["BMP.SCR"], "BM");
}

TEST_F(ScriptFileTest, OpenErrorIsRaised) {
  platform.openErrors["BMP.SCR"] = ErrorNumber::diskWriteProtected;
  EXPECT_EQ(ErrorOf([&] { script.Open("BMP.SCR", bitmap); }), ErrorNumber::diskWriteProtected);
  EXPECT_FALSE(script.isOpen());
  // An empty path fails the check of the name and never reaches the platform.
  EXPECT_EQ(ErrorOf([&] { script.Open("", bitmap); }), ErrorNumber::badFileNumber);
}

TEST_F(ScriptFileTest, AlreadyOpenIsError55) {
  script.Open("BMP.SCR", bitmap);
  EXPECT_EQ(ErrorOf([&] { script.Open("BMP.SCR", bitmap); }), ErrorNumber::fileAlreadyOpen);
  // The refused second open leaves the first file open and usable.
  EXPECT_TRUE(script.isOpen());
}

TEST_F(ScriptFileTest, WritingAClosedFileIsBadFileNumber) {
  EXPECT_EQ(ErrorOf([&] { script.Put("x"); }), ErrorNumber::badFileNumber);
  // LineEnd raises as well, even though it has no text of its own to write.
  EXPECT_EQ(ErrorOf([&] { script.LineEnd(); }), ErrorNumber::badFileNumber);
  script.Close();  // closing a closed file does nothing
  script.CloseQuietly();
}

TEST_F(ScriptFileTest, FullDiskIsRaisedWhenTheBufferIsWritten) {
  platform.writeFailsAfter = 1000;
  platform.writeError = ErrorNumber::diskFull;
  script.Open("BMP.SCR", bitmap);
  const std::optional<ErrorNumber> error = ErrorOf([&] {
    // Each line takes 34 characters and its line end, 36 bytes in all. The first 7281 lines fill
    // 262116 bytes; the next does not fit, and only the flush it causes meets the limit of 1000
    // bytes.
    for (int i = 0; i < 100000; ++i) {
      script.Put("RECT (     0.000000      1.000000)");
      script.LineEnd();
    }
  });
  EXPECT_EQ(error, ErrorNumber::diskFull);
  // What fitted stays.
  EXPECT_EQ(platform.files["BMP.SCR"].size(), 1000u);
  EXPECT_EQ(platform.files["BMP.SCR"].substr(0, 10), "RECT (    ");
  // The failed write leaves the file open, so it still has to be closed. The failed block has
  // already left the buffer and is not written a second time.
  script.CloseQuietly();
  EXPECT_FALSE(script.isOpen());
}

// Where a failing disk is noticed: the dialog's file is written in blocks
// of 256 KiB, so its screen shows the failure after as many lines as
// before; the command's replacement, seen only when complete, too for its
// first 4 MiB, then in blocks of 1 MiB.
TEST_F(ScriptFileTest, AFailingDiskIsNoticedWhenItsBlockIsWritten) {
  constexpr std::size_t kKiB = 1024, kMiB = 1024 * kKiB;
  // The bytes put when the failure is raised lie in (least, most].
  struct Case {
    ScriptTarget::Kind kind;
    long failAfter;
    std::size_t least, most;
  };
  // 4.5 MiB lies past the point where a replacement changes to larger blocks. Its 17th block takes
  // it over 4 MiB, just short of 4.25 MiB, and the 1 MiB block after that is written just short of
  // 5.25 MiB, inside the bounds below. The created file keeps 256 KiB blocks and notices the
  // failure before 4.75 MiB.
  const std::size_t start = 4 * kMiB + 512 * kKiB;
  const Case cases[] = {
      {ScriptTarget::Kind::created, 0, 256 * kKiB - 72, 256 * kKiB},
      {ScriptTarget::Kind::replacement, 0, 256 * kKiB - 72, 256 * kKiB},
      {ScriptTarget::Kind::created, static_cast<long>(start), start, start + 256 * kKiB},
      {ScriptTarget::Kind::replacement, static_cast<long>(start), start + 256 * kKiB,
       start + kMiB}};
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.failingOutputPath = "T.SCR";
    fake.writeFailsAfter = c.failAfter;
    fake.writeError = ErrorNumber::diskFull;
    BitmapFile noBitmap(fake);
    ScriptFile out(fake);
    out.Open({c.kind, "T.SCR"}, noBitmap);
    const std::string line = "RECT (     0.000000      1.000000)";
    std::size_t put = 0;
    const std::optional<ErrorNumber> error = ErrorOf([&] {
      // Only lines put without an error are counted. For a limit of 0 that gives 262116, between
      // 262144 - 72 and 262144; the lower bound allows for two lines of 36 bytes.
      for (;; put += line.size() + 2) {
        out.Put(line);
        out.LineEnd();
      }
    });
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " " << c.failAfter);
    EXPECT_EQ(error, ErrorNumber::diskFull);
    EXPECT_GT(put, c.least);
    EXPECT_LE(put, c.most);
    out.CloseQuietly();
  }
}

TEST_F(ScriptFileTest, CloseRaisesTheFailedLastWriteAndLeavesTheFileClosed) {
  platform.writeFailsAfter = 3;
  platform.writeError = ErrorNumber::diskFull;
  script.Open("BMP.SCR", bitmap);
  script.Put("WINDOW FIT;");
  // The text is still buffered, so the failure appears first at the close. Close gives up the file
  // before it writes, which is why the script counts as closed although the error is raised.
  EXPECT_EQ(ErrorOf([&] { script.Close(); }), ErrorNumber::diskFull);
  EXPECT_FALSE(script.isOpen());
  EXPECT_EQ(platform.files["BMP.SCR"], "WIN");
  // Must not raise again: there is no file left to close.
  script.Close();
}

TEST_F(ScriptFileTest, CloseRaisesAFailedClose) {
  platform.closeError = ErrorNumber::diskMediaError;
  script.Open("BMP.SCR", bitmap);
  script.Put("x");
  // Here the last write succeeds and only the platform's close fails, so the error is raised
  // although the byte has arrived.
  EXPECT_EQ(ErrorOf([&] { script.Close(); }), ErrorNumber::diskMediaError);
  EXPECT_FALSE(script.isOpen());
  EXPECT_EQ(platform.files["BMP.SCR"], "x");
}

TEST_F(ScriptFileTest, CloseQuietlyIgnoresEveryFailure) {
  platform.writeFailsAfter = 0;
  platform.closeError = ErrorNumber::diskFull;
  script.Open("BMP.SCR", bitmap);
  script.Put("x");
  // Both the write and a close would fail here; the write's error is dropped, and the file is
  // abandoned instead of closed in the checked way.
  script.CloseQuietly();
  EXPECT_FALSE(script.isOpen());
  // It can be opened again afterwards, from an empty file.
  platform.writeFailsAfter = -1;
  platform.closeError = std::nullopt;
  script.Open("BMP.SCR", bitmap);
  EXPECT_EQ(script.column(), 0);
  // The final contents are "y" alone: the "x" that could not be written must not wait in the
  // buffer for the next file.
  script.Put("y");
  script.Close();
  EXPECT_EQ(platform.files["BMP.SCR"], "y");
}

TEST_F(ScriptFileTest, ReopenStartsAtColumnZero) {
  script.Open("BMP.SCR", bitmap);
  script.Put("abc");
  // The quiet close leaves the column at 3, so it is the next open that has to set it back to 0.
  script.CloseQuietly();
  script.Open("BMP.SCR", bitmap);
  EXPECT_EQ(script.column(), 0);
  script.Close();
}

}  // namespace
}  // namespace pixtrace
