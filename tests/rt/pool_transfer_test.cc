// Transfers between the pool and the program's data: the pool may lie
// outside the data segment, so they go in pieces that a 16-bit count
// holds; a transfer of any length at any offset must come back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rt/io_status.h"
#include "rt/memory_pool.h"
#include "rt/runtime.h"
#include "rt/text_file.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

class PoolTransferTest : public testing::Test {
 protected:
  dos::FakeDos dos;
  void SetUp() override { rt::StartRunTime(dos, 150000); }
};

TEST_F(PoolTransferTest, LongTransfersAtAnyOffsetComeBackWhole) {
  rt::Block low = rt::GetMem(21000);  // the next block lies past 64 KB of the pool
  rt::Block block = rt::GetMem(100000);
  ASSERT_TRUE(low.Valid() && block.Valid());
  const struct {
    uint32_t offset;
    uint32_t count;
  } cases[] = {{0, 100000}, {1, 99999}, {32767, 32770}, {65535, 2}, {99999, 1}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", count " << c.count);
    std::vector<uint8_t> written(c.count);
    for (uint32_t i = 0; i < c.count; ++i) written[i] = static_cast<uint8_t>(i * 7 + c.offset);
    rt::BlockWrite(block, c.offset, written.data(), c.count);
    std::vector<uint8_t> read(c.count, 0);
    rt::BlockRead(block, c.offset, read.data(), c.count);
    EXPECT_EQ(read, written);
  }
  std::vector<uint8_t> untouched(21000, 0xEE);
  rt::BlockWrite(low, 0, untouched.data(), untouched.size());
  std::vector<uint8_t> tail(8);
  rt::BlockRead(block, 99992, tail.data(), tail.size());
  std::vector<uint8_t> back(21000);
  rt::BlockRead(low, 0, back.data(), back.size());
  EXPECT_EQ(back, untouched);  // writes to one block never reach another
  EXPECT_EQ(tail[7], static_cast<uint8_t>(0 * 7 + 99999));
}

// A text file holds only its block: what it writes goes through the block
// into the file, across many refills of a buffer in the pool's far end.
TEST_F(PoolTransferTest, TextFileWritesThroughItsBlock) {
  rt::Block filler = rt::GetMem(70000);
  rt::Block buffer = rt::GetMem(1000);
  ASSERT_TRUE(filler.Valid() && buffer.Valid());
  rt::TextFile file;
  rt::AssignText(file, "OUT.TXT", 7);
  rt::RewriteText(file);
  rt::SetTextBuffer(file, buffer, 1000);
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    const std::string line = "LINE " + std::to_string(i);
    rt::WriteChars(file, line.data(), line.size());
    rt::WriteLineEnd(file);
    expected += line + "\r\n";
  }
  rt::CloseText(file);
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), expected);
}

}  // namespace
