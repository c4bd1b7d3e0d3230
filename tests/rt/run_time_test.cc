// The run time: counted strings, the pool, text files, the halt sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/counted_string.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"
#include "rt/record_file.h"
#include "rt/runtime.h"
#include "rt/text_file.h"
#include "tests/common/run_to_halt.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

class RunTimeTest : public testing::Test {
 protected:
  dos::FakeDos dos;
  void SetUp() override { rt::StartRunTime(dos, 150000); }

  template <typename Step>
  int Halted(Step step) {
    return test_support::RunToHalt(step);
  }
};

TEST(CountedStringTest, KeepsTheFirstCharactersThatFit) {
  rt::CountedString<5> text;
  text.Assign("ABCDEFG", 7);
  EXPECT_EQ(std::string(text.Data(), text.Length()), "ABCDE");
  text.Assign("AB", 2);
  text.Append("CDEFG", 5);
  EXPECT_EQ(std::string(text.Data(), text.Length()), "ABCDE");
  rt::String255 joined = rt::MakeCounted(std::string(200, 'x').c_str());
  joined.Append(rt::MakeCounted(std::string(100, 'y').c_str()));
  EXPECT_EQ(joined.Length(), 255u);
  EXPECT_EQ(joined[254], 'y');
  EXPECT_TRUE(rt::MakeCounted<20>("AB") == rt::MakeCounted<255>("AB"));
  EXPECT_FALSE(rt::MakeCounted<20>("AB") == rt::MakeCounted<255>("ABC"));
  static_assert(sizeof(rt::CountedString<20>) == 21);
}

TEST_F(RunTimeTest, PoolReusesFreedRunsAndRunsOutWith203) {
  rt::Block first = rt::GetMem(32768);
  rt::Block second = rt::GetMem(32768);
  rt::Block third = rt::GetMem(21000);
  rt::FreeMem(first);  // released in the order taken, not the reverse
  rt::Block again = rt::GetMem(30000);
  EXPECT_TRUE(again.Valid());
  rt::FreeMem(second);
  rt::FreeMem(third);
  rt::FreeMem(again);
  EXPECT_EQ(rt::MemAvail(), 150000u);
  rt::Block whole = rt::GetMem(150000);
  EXPECT_TRUE(whole.Valid());
  EXPECT_EQ(Halted([] { rt::GetMem(8); }), 203);
  EXPECT_THAT(dos.StandardOutput(), testing::StartsWith("Runtime error 203 at "));
}

TEST_F(RunTimeTest, BlockAccessOutsideTheBlockIsRunTimeError204) {
  rt::Block block = rt::GetMem(16);
  char bytes[32] = {};
  rt::BlockWrite(block, 8, bytes, 8);
  EXPECT_EQ(Halted([&] { rt::BlockRead(block, 9, bytes, 8); }), 204);
}

TEST_F(RunTimeTest, TextOutputGoesOutWhenTheBufferFillsAndAtClose) {
  rt::TextFile file;
  rt::AssignText(file, "OUT.TXT", 7);
  rt::RewriteText(file);
  rt::SetTextBuffer(file, rt::GetMem(16), 16);
  rt::WriteChars(file, "0123456789", 10);
  rt::WriteLineEnd(file);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "");
  rt::WriteChars(file, "ABCDEFGHIJ", 10);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "0123456789\r\nABCD");
  rt::CloseText(file);
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "0123456789\r\nABCDEFGHIJ");
}

TEST_F(RunTimeTest, AShortWriteIs101AndStopsLaterOperations) {
  rt::TextFile file;
  rt::AssignText(file, "OUT.TXT", 7);
  rt::RewriteText(file);
  dos.LimitWrites(3);
  rt::WriteChars(file, "ABCDEF", 6);
  rt::CloseText(file);
  EXPECT_EQ(rt::PendingStatus(), rt::kDiskWrite);
  rt::WriteChars(file, "more", 4);  // does nothing while a status is pending
  EXPECT_EQ(rt::IOResult(), rt::kDiskWrite);
  EXPECT_EQ(rt::IOResult(), 0) << "reading the status resets it";
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "ABC");
}

TEST_F(RunTimeTest, ReadingTextStopsAtTheEndOfFileMark) {
  dos.AddFile("IN.TXT",
              "one\r\ntwo\rthree\x1A"
              "four\r\n");
  rt::TextFile file;
  rt::AssignText(file, "IN.TXT", 6);
  rt::FileMode() = 0x42;
  rt::ResetText(file);
  EXPECT_EQ(dos.Opens().back().mode, 0) << "text files open read-only whatever the mode";
  std::vector<std::string> lines;
  rt::String255 line;
  while (!rt::EndOfText(file)) {
    rt::ReadLine(file, line);
    lines.emplace_back(line.Data(), line.Length());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  rt::CloseText(file);
  EXPECT_EQ(rt::IOResult(), 0);
}

/// Record `n` of a table of 7-byte records: its number and a varying tail.
std::string SmallRecord(int n) {
  std::string record = "R" + std::to_string(100 + n) + "...";
  record[4] = static_cast<char>('a' + n % 26);
  return record.substr(0, 7);
}

class RecordsInPlaceTest : public RunTimeTest {
 protected:
  rt::RecordFile file;

  /// Opens TABLE.DAT of 7-byte records, reading ahead through a block of
  /// `blockSize` bytes.
  void Open(const std::string& bytes, uint16_t blockSize) {
    dos.AddFile("TABLE.DAT", bytes);
    rt::AssignRecords(file, "TABLE.DAT", 9);
    rt::ResetRecords(file, 7);
    rt::SetRecordBuffer(file, rt::GetMem(blockSize), blockSize);
  }

  std::string Next() {
    rt::RecordView record = rt::ReadRecordInPlace(file);
    std::string bytes(rt::RecordBytesLeft(record, 0), '\0');
    rt::CopyRecordBytes(record, 0, bytes.data(), static_cast<uint16_t>(bytes.size()));
    return bytes;
  }
};

// Blocks that hold one record, a few, or the table with room to spare, and
// a table that ends in part of a record: each record comes whole, in order,
// and reading past the last whole one is 100.
TEST_F(RecordsInPlaceTest, GivesEachRecordWholeWhateverTheBlockHolds) {
  std::string table;
  for (int n = 0; n < 10; ++n) table += SmallRecord(n);
  for (uint16_t blockSize : {7, 10, 23, 70, 512}) {
    SCOPED_TRACE(blockSize);
    Open(table + "xyz", blockSize);
    for (int n = 0; n < 10; ++n) ASSERT_EQ(Next(), SmallRecord(n));
    EXPECT_EQ(rt::IOResult(), 0);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(rt::IOResult(), rt::kShortRecord);
    rt::CloseRecords(file);
    EXPECT_EQ(rt::IOResult(), 0);
    rt::FreeMem(file.buffer);
  }
}

// A read that comes short ends the file, as it ends a DOS read: the whole
// records it brought are given, then 100.
TEST_F(RecordsInPlaceTest, AShortReadEndsTheRecordsAfterTheWholeOnes) {
  std::string table;
  for (int n = 0; n < 12; ++n) table += SmallRecord(n);
  Open(table, 28);        // four records a read
  dos.ShortReadsFrom(2);  // the second read brings half of the 28 bytes asked
  for (int n = 0; n < 6; ++n) ASSERT_EQ(Next(), SmallRecord(n));
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(rt::IOResult(), rt::kShortRecord);
}

TEST_F(RecordsInPlaceTest, CountedStringsAreCutToTheRecord) {
  std::string record = std::string(
                           "\x03"
                           "ABC") +
                       "\x09"
                       "DE";  // the second claims 9
  Open(record + "\x05", 7);
  rt::RecordView view = rt::ReadRecordInPlace(file);
  rt::CountedString<2> shortString;
  rt::String255 text;
  rt::ReadRecordString(view, 0, shortString);
  EXPECT_EQ(std::string(shortString.Data(), shortString.Length()), "AB");
  rt::ReadRecordString(view, 4, text);
  EXPECT_EQ(std::string(text.Data(), text.Length()), "DE");
  EXPECT_EQ(rt::RecordByte(view, 7), 0) << "nothing past the record is read";
  rt::String255 scratch;
  rt::RecordText inPlace = rt::ReadRecordText(view, 4, scratch);
  EXPECT_EQ(std::string(inPlace.chars, inPlace.length), "DE");
  EXPECT_EQ(inPlace.chars, reinterpret_cast<const char*>(view.bytes.address) + 5)
      << "a record in the program's memory is read where it lies";
}

/// The fake DOS, reading ahead as a host does: each in-place read hands out
/// up to `piece` bytes of its own buffer.
class ReadingAheadDos : public dos::FakeDos {
 public:
  explicit ReadingAheadDos(uint16_t piece) : piece_(piece), ahead_(piece) {}
  uint16_t ReadInPlace(dos::Handle handle, uint16_t count, dos::FarBuffer* where,
                       uint16_t* done) override {
    ++inPlaceReads;
    *where = dos::FarBuffer(ahead_.data());
    return Read(handle, ahead_.data(), count < piece_ ? count : piece_, done);
  }
  int inPlaceReads = 0;
  const uint8_t* Ahead() const { return ahead_.data(); }

 private:
  uint16_t piece_;
  std::vector<uint8_t> ahead_;
};

// Where DOS hands out its read-ahead bytes, a record that lies whole in one
// piece is used where it lies; one that straddles two pieces is put
// together in the block; the end of the file in a record is 100.
TEST(RecordsFromDosTest, RecordsLieInDosPiecesOrAreGatheredInTheBlock) {
  ReadingAheadDos dos(10);
  rt::StartRunTime(dos, 150000);
  std::string table;
  for (int n = 0; n < 9; ++n) table += SmallRecord(n);
  dos.AddFile("TABLE.DAT", table + "xyz");
  rt::RecordFile file;
  rt::AssignRecords(file, "TABLE.DAT", 9);
  rt::ResetRecords(file, 7);
  rt::Block block = rt::GetMem(64);
  rt::SetRecordBuffer(file, block, 64);
  const uint8_t* blockStart = rt::BlockBuffer(block).address;
  int inDosPiece = 0;
  for (int n = 0; n < 9; ++n) {
    rt::RecordView record = rt::ReadRecordInPlace(file);
    ASSERT_EQ(rt::IOResult(), 0);
    std::string bytes(7, '\0');
    rt::CopyRecordBytes(record, 0, bytes.data(), 7);
    ASSERT_EQ(bytes, SmallRecord(n)) << "record " << n;
    const uint8_t* at = record.bytes.address;
    if (at >= dos.Ahead() && at < dos.Ahead() + 10) {
      ++inDosPiece;
    } else {
      EXPECT_EQ(at, blockStart) << "a straddling record is put together at the block's start";
    }
  }
  EXPECT_GT(inDosPiece, 0);
  EXPECT_LT(inDosPiece, 9);
  EXPECT_GT(dos.inPlaceReads, 6);
  rt::ReadRecordInPlace(file);
  EXPECT_EQ(rt::IOResult(), rt::kShortRecord);
}

// A line goes into the buffer whole with its line end, or, when it does
// not fit, in pieces as the buffer is written out.
TEST_F(RunTimeTest, WriteLinePutsTheLineEndBehindItsText) {
  rt::TextFile file;
  rt::AssignText(file, "OUT.TXT", 7);
  rt::RewriteText(file);
  rt::SetTextBuffer(file, rt::GetMem(16), 16);
  rt::WriteFarLine(file, "0123456789", 10);
  rt::WriteFarLine(file, "", 0);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "");
  rt::WriteFarLine(file, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"),
            "0123456789\r\n\r\nAB"
            "CDEFGHIJKLMNOPQR");
  rt::CloseText(file);
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "0123456789\r\n\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
}

TEST_F(RunTimeTest, OperationsOnAClosedFileAre103) {
  rt::TextFile file;
  rt::AssignText(file, "X", 1);
  rt::WriteChars(file, "A", 1);
  EXPECT_EQ(rt::IOResult(), rt::kFileNotOpen);
  rt::CloseText(file);
  EXPECT_EQ(rt::IOResult(), rt::kFileNotOpen);
}

TEST_F(RunTimeTest, HaltRunsTheExitChainThenClosesTheConsoleThenReports) {
  // Each step notes what standard output held when it ran: the report
  // must come after both.
  static std::vector<std::string>* events;
  static const dos::FakeDos* fake;
  std::vector<std::string> seen;
  events = &seen;
  fake = &dos;
  static rt::ExitProcedure saved;
  saved = rt::ExitProc();
  rt::ExitProc() = [] {
    events->push_back("exit procedure, status " + std::to_string(rt::PendingStatus()) +
                      ", output \"" + fake->StandardOutput() + "\"");
    rt::ExitProc() = saved;
  };
  rt::SetConsoleCloser(
      [] { events->push_back("console closed, output \"" + fake->StandardOutput() + "\""); });
  rt::SetIOStatus(5);
  EXPECT_EQ(Halted([] { rt::CheckIO(); }), 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"exit procedure, status 0, output \"\"",
                                            "console closed, output \"\""}));
  EXPECT_THAT(dos.StandardOutput(),
              testing::MatchesRegex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
}

TEST_F(RunTimeTest, ABreakWithoutAHandlerHaltsWith255) {
  dos.RaiseBreak();
  EXPECT_EQ(Halted([] { rt::PollBreak(); }), 255);
  EXPECT_EQ(dos.StandardOutput(), "");
}

}  // namespace
