// The console with no terminal: the text written, as UTF-8 lines on a
// descriptor, without colours or control sequences.

#include "console/plain_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "rt/runtime.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

// Feeds bytes to the console through WriteBytes and reads back, over a pipe, what PlainOutput puts
// on its descriptor. SetUp builds the runtime, the pipe, the output and the console in that order.
// Text takes what it returns out of the pipe, so a later call gives only what was written since.
class PlainOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::StartRunTime(dos_, 1024);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    text_ = fds[0];
    // The write end stays open during a test, so a blocking read in Text would hang once the pipe
    // is empty instead of ending the loop.
    ASSERT_EQ(fcntl(text_, F_SETFL, O_NONBLOCK), 0);
    output_.emplace(fds[1]);
    writeEnd_ = fds[1];
    console::StartConsole(*output_);
  }

  void TearDown() override {
    console::CloseConsole();
    close(text_);
    close(writeEnd_);
  }

  std::string Text() {
    std::string text;
    char chunk[512];
    ssize_t got;
    while ((got = read(text_, chunk, sizeof chunk)) > 0) text.append(chunk, got);
    return text;
  }

  static void Write(const std::string& bytes) { console::WriteBytes(bytes.data(), bytes.size()); }

  dos::FakeDos dos_;
  std::optional<console::PlainOutput> output_;
  int text_ = -1;
  int writeEnd_ = -1;
};

TEST_F(PlainOutputTest, WritesGiveTextLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"glyphs in UTF-8, colours dropped", "A\x01\x1b\xDB",
       "A\xE2\x98\xBA\xE2\x86\x90\xE2\x96\x88"},
      {"CR LF is one line end", "ab\r\ncd", "ab\ncd"},
      {"CR alone gives nothing", "ab\rc", "abc"},
      {"the wrap after column 80 ends a line", std::string(81, 'x'), std::string(80, 'x') + "\nx"},
      {"80 characters and CR LF leave an empty line", std::string(80, 'x') + "\r\ny",
       std::string(80, 'x') + "\n\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the cursor back in column 1: "ab\rc" leaves it further right, and the 81 x's
    // after it would wrap too early.
    console::StartConsole(*output_);
    console::SetTextAttr(0x1E);
    Write(c.bytes);
    EXPECT_EQ(Text(), c.text);
  }
}

TEST_F(PlainOutputTest, LinesGoOnPastTheBottomRow) {
  std::string expected;
  // 30 lines are more than a 25-row screen holds.
  for (int line = 0; line < 30; ++line) {
    Write("l\r\n");
    expected += "l\n";
  }
  EXPECT_EQ(Text(), expected);
}

TEST_F(PlainOutputTest, AKeyReadReturnsAtOnce) {
  Write("Press");
  // No key is supplied here; the read gives the fixed kKey, and the check below shows it adds
  // nothing to the text.
  EXPECT_EQ(console::ReadKey(), console::PlainOutput::kKey);
  EXPECT_EQ(Text(), "Press");
}

}  // namespace
