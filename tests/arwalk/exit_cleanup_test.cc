// Closing the handles a run leaves open, at every end of the program.
#include "arwalk/exit_cleanup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arwalk/arwalk.h"
#include "lister_fixture.h"
#include "rt/halt.h"

namespace arwalk_test {
namespace {

class ExitCleanupTest : public ListerFixture {};

TEST_F(ExitCleanupTest, ClosesHandlesFromFiveUpThatAreInUseAndSkipsFreeOnes) {
  StartLister();
  for (uint16_t handle : {5, 7, 19}) dos.SetHandleEntry(handle, 0x10);
  EXPECT_EQ(Halted([] { rt::Halt(0); }), 0);
  EXPECT_EQ(dos.Closes(), (std::vector<dos::Handle>{5, 7, 19}));
  EXPECT_EQ(rt::ExitProc(), nullptr) << "the displaced procedure is back in the slot";
}

// How many closes the run had made when its exit procedures began: the
// rest are theirs. Put at the head of the chain by WatchTheEnd.
const dos::FakeDos* watched = nullptr;
rt::ExitProcedure firstOfTheChain = nullptr;
size_t closesOfTheRun = 0;

void NoteTheEnd() {
  closesOfTheRun = watched->Closes().size();
  rt::ExitProc() = firstOfTheChain;
}

void WatchTheEnd(const dos::FakeDos& dos) {
  watched = &dos;
  closesOfTheRun = SIZE_MAX;
  firstOfTheChain = rt::ExitProc();
  rt::ExitProc() = &NoteTheEnd;
}

TEST_F(ExitCleanupTest, ANormalEndClosesNothing) {
  AddBoard({board_records::AreaRecord("A", "X")});
  dos.SetArguments({"LIST.TXT"});
  StartLister();
  WatchTheEnd(dos);
  EXPECT_EQ(Halted([] { arwalk::RunArwalk(); }), 0);
  const std::vector<std::string>& closed = dos.ClosedFiles();
  ASSERT_NE(closesOfTheRun, SIZE_MAX) << "the exit procedures ran";
  EXPECT_EQ(closed.size(), closesOfTheRun) << "the exit procedures closed nothing";
  // The run closed each of its files itself: the board's two, then the
  // list (under the name it is written by before it takes its own).
  ASSERT_EQ(closesOfTheRun, 3u);
  EXPECT_EQ(closed[0], dos.FullName("C:\\TG\\CONFIG.TG"));
  EXPECT_EQ(closed[1], dos.FullName("C:\\TG\\DATA\\FAREAS.DAT"));
  EXPECT_EQ(closed[2].rfind(dos.FullName("LIST."), 0), 0u) << closed[2];
  for (dos::Handle handle = 5; handle < 20; ++handle) {
    EXPECT_EQ(dos.HandleEntry(handle), dos::kFreeHandle) << handle;
  }
}

TEST_F(ExitCleanupTest, AHandledFailureClosesTheOpenList) {
  AddBoard({});
  dos.AddFile("C:\\TG\\DATA\\FAREAS.DAT", "");
  std::vector<uint16_t> opens = {0, 0};  // CONFIG.TG and the list
  opens.insert(opens.end(), 101, dos::kGeneralFailure);
  dos.ScriptOpens(opens);
  EXPECT_EQ(RunLister({"LIST.TXT"}), 1);
  EXPECT_EQ(dos.Closes().back(), 5);
  EXPECT_EQ(dos.HandleEntry(5), dos::kFreeHandle);
}

TEST_F(ExitCleanupTest, HandlesZeroToFourAreNeverClosed) {
  StartLister();
  EXPECT_EQ(Halted([] { rt::RunError(2); }), 2);
  EXPECT_TRUE(dos.Closes().empty());
  for (dos::Handle handle = 0; handle < 5; ++handle) {
    EXPECT_NE(dos.HandleEntry(handle), dos::kFreeHandle) << handle;
  }
}

// The earlier procedure runs after CloseStrayHandles, which gave it back
// its slot; both run before the run-time error report is written.
TEST_F(ExitCleanupTest, RunsBeforeTheErrorReportAndKeepsAnEarlierProcedure) {
  static dos::FakeDos* fake;
  static std::vector<std::string>* events;
  std::vector<std::string> seen;
  fake = &dos;
  events = &seen;
  rt::StartRunTime(dos, kListerPool);
  rt::ExitProc() = [] {
    events->push_back("earlier procedure after " + std::to_string(fake->Closes().size()) +
                      " close, report written: " + (fake->StandardOutput().empty() ? "no" : "yes"));
  };
  output.SetStart(25, 0, 0);
  console::StartConsole(output);
  arwalk::StartModules();
  dos.SetHandleEntry(6, 0x10);
  EXPECT_EQ(Halted([] { rt::RunError(5); }), 5);
  EXPECT_EQ(seen, std::vector<std::string>{"earlier procedure after 1 close, report written: no"});
  EXPECT_EQ(dos.Closes(), std::vector<dos::Handle>{6});
  EXPECT_EQ(dos.StandardOutput().substr(0, 21), "Runtime error 005 at ");
}

}  // namespace
}  // namespace arwalk_test
