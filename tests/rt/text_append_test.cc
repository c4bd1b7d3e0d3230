// Appending to a text file and taking the append back: the new text
// follows the old one with its end-of-file mark cut away, and an undone
// append leaves the old bytes exactly, the mark and what followed it
// included. Copying a file's bytes takes them as they are.
#include <gtest/gtest.h>

#include <string>

#include "rt/io_status.h"
#include "rt/runtime.h"
#include "rt/text_file.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

struct AppendCase {
  const char* name;
  std::string old;
  std::string appended;  // what the file holds after "NEW\r\n" is appended
};

class TextAppendTest : public testing::TestWithParam<AppendCase> {
 protected:
  dos::FakeDos dos;
  void SetUp() override { rt::StartRunTime(dos, 150000); }
};

const std::string kLong(300, 'x');

TEST_P(TextAppendTest, AppendsAfterTheMarkAndUndoesToTheOldBytes) {
  const AppendCase& c = GetParam();
  dos.AddFile("LIST.TXT", c.old);
  rt::TextFile file;
  rt::AssignText(file, "LIST.TXT", 8);
  rt::AppendPoint point;
  rt::AppendText(file, dos::kReadWriteDenyAll, &point);
  ASSERT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.Opens().back().mode, dos::kReadWriteDenyAll);
  rt::WriteChars(file, "NEW\r\n", 5);
  rt::CloseText(file);
  ASSERT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), c.appended);

  // Once more, and this time the append is taken back half-way.
  rt::AssignText(file, "LIST.TXT", 8);
  dos.AddFile("LIST.TXT", c.old);
  rt::AppendText(file, dos::kReadWriteDenyAll, &point);
  rt::WriteChars(file, std::string(5000, 'n').data(), 5000);  // some of it reaches the file
  rt::UndoAppend(file, point);
  rt::AbandonText(file);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), c.old);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextAppendTest,
    testing::Values(AppendCase{"NoMark", "OLD\r\n", "OLD\r\nNEW\r\n"},
                    AppendCase{"MarkAtTheEnd", "OLD\r\n\x1A", "OLD\r\nNEW\r\n"},
                    AppendCase{"MarksAndBytesAfterTheFirst", "OLD\r\n\x1Ajunk\x1A",
                               "OLD\r\nNEW\r\n"},
                    AppendCase{"MarkBeforeTheLast128Bytes", "A\x1A" + kLong,
                               "A\x1A" + kLong + "NEW\r\n"},
                    AppendCase{"Empty", "", "NEW\r\n"}),
    [](const testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

TEST(TextCopyTest, CopiesEveryByteAsItIs) {
  dos::FakeDos dos;
  rt::StartRunTime(dos, 150000);
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i % 251);  // marks and CRs too
  dos.AddFile("FROM.TXT", bytes);
  dos.AddFile("TO.TXT", "");
  rt::TextFile from;
  rt::TextFile to;
  rt::AssignText(from, "FROM.TXT", 8);
  rt::AssignText(to, "TO.TXT", 6);
  rt::ResetText(from);
  rt::OpenTextOutput(to, dos::kWriteOnlyDenyAll);
  rt::WriteChars(to, "HEAD", 4);
  rt::CopyText(from, to);
  rt::CloseText(to);
  rt::CloseText(from);
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.FileBytes("TO.TXT"), "HEAD" + bytes);
}

}  // namespace
