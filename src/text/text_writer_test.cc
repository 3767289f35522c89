/*
 * Runs the item writers against a destination that records the bytes, the screen lines and the
 * number of line ends. Each test builds fresh destinations, as console or file, some moved to a
 * column first, and compares what was written. Two line breaks must be kept apart: LineEnd, called
 * by the writer, shows in bytes and lineEnds, while the screen's own wrap shows only in lines.
 * Console cases turn on the width of 80 and zones of 14 columns, which limit nothing in a file.
 */
#include "text/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/number_format.h"

namespace pixtrace {
namespace {

// A destination that records what it is given. As a console it shows an
// 80-column screen: after the 80th character the column is 80 and the next
// character begins a new screen line. As a file it records CR LF line ends.
class RecordingDestination : public Destination {
 public:
  explicit RecordingDestination(bool console) : console_(console) {}

  bool IsConsole() const override { return console_; }
  void Put(std::string_view text) override {
    for (char c : text) {
      // The wrap waits for the next character, so a full line still reports column 80 to the
      // writer.
      if (console_ && column_ == 80) {
        lines.emplace_back();
        column_ = 0;
      }
      lines.back() += c;
      bytes += c;
      ++column_;
    }
  }
  void LineEnd() override {
    ++lineEnds;
    bytes += console_ ? "\n" : "\r\n";
    lines.emplace_back();
    column_ = 0;
  }
  // Starts the test at `column` of the current line.
  void MoveTo(int column) {
    // The dots stay in lines but are cleared from bytes and lineEnds, so a case sees only its own
    // output. On a console the column must not pass 80, or Put wraps and the case starts
    // elsewhere.
    Put(std::string(static_cast<size_t>(column), '.'));
    bytes.clear();
    lineEnds = 0;
  }

  std::string bytes;                   // everything written, line ends included
  std::vector<std::string> lines{""};  // the lines as shown
  int lineEnds = 0;

 private:
  bool console_;
};

TEST(TextWriterTest, NumberThenText) {
  RecordingDestination console(true);
  WriteText(console, "ist eine", Separator::none);
  WriteNumber(console, 16, Separator::none);
  WriteText(console, "Farben Bitmap / is a", Separator::lineEnd);
  WriteNumber(console, 16, Separator::none);
  WriteText(console, " color bitmap.", Separator::lineEnd);
  EXPECT_EQ(console.bytes,
            "ist eine 16 Farben Bitmap / is a\n"
            " 16  color bitmap.\n");
}

// "X=" and " 1 " reach column 5, so the zone adds 14 - 5 = 9 blanks.
TEST(TextWriterTest, ZoneAfterNumber) {
  RecordingDestination console(true);
  WriteText(console, "X=", Separator::none);
  WriteNumber(console, 1, Separator::zone);
  WriteText(console, "Y=", Separator::none);
  WriteNumber(console, 1, Separator::none);
  EXPECT_EQ(console.bytes, "X= 1          Y= 1 ");
  EXPECT_EQ(console.bytes.find('Y'), 14u);  // screen column 15
}

TEST(TextWriterTest, LayerInScriptFile) {
  RecordingDestination file(false);
  WriteText(file, "SET FILL_LAYER ", Separator::none);
  WriteNumber(file, 198, Separator::none);
  WriteText(file, "10;", Separator::lineEnd);
  WriteText(file, "CHANGE LAYER ", Separator::none);
  WriteNumber(file, 16, Separator::none);
  WriteText(file, ";", Separator::lineEnd);
  EXPECT_EQ(file.bytes, "SET FILL_LAYER  198 10;\r\nCHANGE LAYER  16 ;\r\n");
}

// List form drops the zero before the point, turns to an exponent for 1/600 and shows negative
// zero like a positive one.
TEST(TextWriterTest, SinglesInListForm) {
  RecordingDestination file(false);
  WriteNumber(file, 600.0f, Separator::none);
  WriteNumber(file, -0.5f, Separator::none);
  WriteNumber(file, 1.0f / 600.0f, Separator::none);
  WriteNumber(file, -0.0f, Separator::none);
  EXPECT_EQ(file.bytes, " 600 -.5  1.666667E-03  0 ");
}

struct FitCase {
  int column;        // where the item starts
  std::string item;  // a text item
  bool lineEndFirst;
};

// An item fits when its length is at most 80 less the column: 24 characters at column 56 fill the
// line exactly, 25 begin a new one. An empty item fits even at column 80.
TEST(TextWriterTest, FittingOnTheConsole) {
  const FitCase cases[] = {
      {56, std::string(56, 'x'), true},
      {56, std::string(24, 'x'), false},
      {56, std::string(25, 'x'), true},
      {0, std::string(100, 'x'), false},  // a new line has no room to gain
      {79, "x", false},
      {79, "xy", true},
      {80, "x", true},  // no room left at column 80
      {80, "", false},
      {1, std::string(79, 'x'), false},
      {1, std::string(80, 'x'), true},
  };
  for (const FitCase& c : cases) {
    RecordingDestination console(true);
    console.MoveTo(c.column);
    WriteText(console, c.item, Separator::none);
    EXPECT_EQ(console.lineEnds, c.lineEndFirst ? 1 : 0)
        << c.item.size() << " characters at column " << c.column;
    EXPECT_EQ(console.bytes, (c.lineEndFirst ? "\n" : "") + c.item);
  }
}

// From column 75 the five characters end exactly at 80. From 76 the digits alone would still fit,
// but the trailing blank does not, so the line ends first.
TEST(TextWriterTest, NumbersAreFittedWithTheirTrailingBlank) {
  const struct {
    int column;
    bool lineEndFirst;
  } cases[] = {{75, false}, {76, true}, {80, true}, {0, false}};
  for (const auto& c : cases) {
    RecordingDestination console(true);
    console.MoveTo(c.column);
    WriteNumber(console, 198, Separator::none);  // " 198 ", 5 characters
    EXPECT_EQ(console.lineEnds, c.lineEndFirst ? 1 : 0) << c.column;
    RecordingDestination single(true);
    single.MoveTo(c.column);
    WriteNumber(single, 600.0f, Separator::none);  // " 600 "
    EXPECT_EQ(single.lineEnds, c.lineEndFirst ? 1 : 0) << c.column;
  }
}

TEST(TextWriterTest, AFileHasNoWidth) {
  RecordingDestination file(false);
  file.MoveTo(200);
  WriteText(file, std::string(56, 'x'), Separator::zone);
  WriteNumber(file, 5, Separator::none);
  // 256 + 10 zone blanks reach 266 = 19 x 14.
  EXPECT_EQ(file.bytes, std::string(56, 'x') + std::string(10, ' ') + " 5 ");
  EXPECT_EQ(file.lineEnds, 0);
}

// Pieces of one line are items of their own: each is fitted alone.
TEST(TextWriterTest, PiecesAreFittedOneByOne) {
  RecordingDestination console(true);
  console.MoveTo(60);
  WriteText(console, " ", Separator::none);
  // The blank has taken column 60 and left 19 columns, too few for 30 letters, so it stays behind
  // at the old line's end.
  WriteText(console, std::string(30, 'p'), Separator::lineEnd);
  EXPECT_EQ(console.bytes, " \n" + std::string(30, 'p') + "\n");
}

TEST(TextWriterTest, FormattedWritesAreNotFitted) {
  RecordingDestination console(true);
  console.MoveTo(70);
  // 999.5 rounds to 1000, too wide for three places, so a % goes in front. These six characters
  // reach column 76; the coordinate's 13 then run past 80, where a fitted item would have begun a
  // new line.
  WriteFormatted(console, " ###", 999.5, Separator::none);
  WriteFormatted(console, kCoordField, 1.5, Separator::none);
  WriteFormatted(console, "\\ \\  -", "F0", Separator::none);
  EXPECT_EQ(console.lineEnds, 0);
  EXPECT_EQ(console.bytes, " %1000     1.500000F0   -");
  // The screen wraps by itself after column 80.
  ASSERT_EQ(console.lines.size(), 2u);
  EXPECT_EQ(console.lines[0].size(), 80u);
}

TEST(TextWriterTest, FormattedSeparators) {
  RecordingDestination file(false);
  WriteFormatted(file, "RECT (######.###### ", 1.5, Separator::none);
  WriteFormatted(file, "######.######)", 0.5, Separator::none);
  WriteFormatted(file, " (######.###### ", 4.5, Separator::none);
  WriteFormatted(file, " ######.######);", 1.5, Separator::lineEnd);
  // The line end before this put the column back to 0, so the six characters written here are
  // followed by 14 - 6 = 8 blanks.
  WriteFormatted(file, "\\ \\  -", "10", Separator::zone);
  EXPECT_EQ(file.bytes,
            "RECT (     1.500000      0.500000) (     4.500000       "
            "1.500000);\r\n10   -        ");
}

struct ZoneCase {
  int column;
  int blanks;  // -1: a line end in their place
};

// A zone is taken only where its 14 columns still fit: from column 55 one blank leads to 56, and
// 56 + 14 = 70. From 56 the next zone would begin at 70 and need 84 columns, so the line ends
// instead.
TEST(TextWriterTest, ZonesOnTheConsole) {
  const ZoneCase cases[] = {
      {0, 14}, {1, 13},  {13, 1},  {14, 14}, {28, 14}, {41, 1},  {42, 14},
      {55, 1}, {56, -1}, {60, -1}, {69, -1}, {70, -1}, {79, -1}, {80, -1},
  };
  for (const ZoneCase& c : cases) {
    RecordingDestination console(true);
    console.MoveTo(c.column);
    WriteSeparator(console, Separator::zone);
    if (c.blanks < 0) {
      EXPECT_EQ(console.bytes, "\n") << c.column;
      EXPECT_EQ(console.column(), 0) << c.column;
    } else {
      EXPECT_EQ(console.bytes, std::string(static_cast<size_t>(c.blanks), ' ')) << c.column;
    }
  }
}

// Column 56, which ends the line on a console, gets its full 14 blanks here. Past 80 the zones go
// on: 100 is 2 beyond 98, so 12 blanks follow.
TEST(TextWriterTest, ZonesInAFile) {
  const ZoneCase cases[] = {
      {0, 14}, {13, 1}, {56, 14}, {69, 1}, {70, 14}, {80, 4}, {100, 12},
  };
  for (const ZoneCase& c : cases) {
    RecordingDestination file(false);
    file.MoveTo(c.column);
    WriteSeparator(file, Separator::zone);
    EXPECT_EQ(file.bytes, std::string(static_cast<size_t>(c.blanks), ' ')) << c.column;
  }
}

// The zones begin at 0, 14, 28, 42 and 56. The fifth item ends at column 58, the zone at 70 has no
// room, and the sixth item starts a new line.
TEST(TextWriterTest, ConsoleZonesStartAtFiveColumns) {
  RecordingDestination console(true);
  for (int i = 0; i < 6; ++i) WriteText(console, "ab", Separator::zone);
  EXPECT_EQ(console.bytes, std::string("ab") + std::string(12, ' ') + "ab" + std::string(12, ' ') +
                               "ab" + std::string(12, ' ') + "ab" + std::string(12, ' ') +
                               "ab\nab" + std::string(12, ' '));
}

TEST(TextWriterTest, SeparatorAlone) {
  RecordingDestination file(false);
  WriteSeparator(file, Separator::none);
  EXPECT_EQ(file.bytes, "");
  WriteSeparator(file, Separator::lineEnd);
  EXPECT_EQ(file.bytes, "\r\n");
}

}  // namespace
}  // namespace pixtrace
