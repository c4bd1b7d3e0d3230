// Keeping the output list over the fake DOS: a failed run leaves the old
// list byte for byte and no file of its own; a finished one puts the new
// list in place; a device is written directly; a list the directory keeps
// from being replaced is written in place; the output is never an input.
#include "arwalk/list_output.h"

#include <gtest/gtest.h>

#include "lister_fixture.h"

namespace arwalk_test {
namespace {

using board_records::AreaRecord;

constexpr char kList[] = "C:\\LISTS\\AREAS.LST";
constexpr char kTemporary[] = "C:\\LISTS\\AREAS.$$$";
const std::string kOldList = "OLD ONE\r\nOLD TWO\r\n\x1A";
const std::string kNewLines = "D0\r\nD1\r\nD2\r\nD3\r\n";

std::vector<std::string> FourAreas() {
  return {AreaRecord("A", "D0"), AreaRecord("B", "D1"), AreaRecord("C", "D2"),
          AreaRecord("D", "D3")};
}

// A table of many blocks of records, so that later reads come during the
// scan.
void AddLargeTable(dos::FakeDos& dos) {
  std::string table;
  for (int i = 0; i < 400; ++i) table += AreaRecord("A", std::string(200, 'd'));
  dos.AddFile("C:\\TG\\DATA\\FAREAS.DAT", table);
}

std::vector<uint16_t> Opens(std::vector<uint16_t> first, int conflicts) {
  first.insert(first.end(), conflicts, dos::kGeneralFailure);
  return first;
}

class ListKeepingTest : public ListerFixture {
 protected:
  void SetUp() override {
    AddBoard(FourAreas());
    dos.AddDirectory("C:\\LISTS");
    dos.AddFile(kList, kOldList);
  }

  int Run(bool append, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {kList};
    if (append) arguments.push_back("/A");
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunLister(arguments);
  }
};

struct FailureCase {
  const char* name;
  void (*arrange)(dos::FakeDos&);
  int exitCode;
  const char* screen;  // the first screen row; null: the message of the mode
};

class FailedRunTest : public ListKeepingTest,
                      public testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(FailedRunTest, LeavesTheOldListAndNoFileOfItsOwn) {
  const auto& [c, append] = GetParam();
  c.arrange(dos);
  const std::vector<std::string> before = dos.FileNames();
  EXPECT_EQ(Run(append), c.exitCode);
  if (c.screen != nullptr) {
    EXPECT_EQ(ScreenRow(0), c.screen);
  }
  EXPECT_EQ(dos.FileBytes(kList), kOldList);
  EXPECT_EQ(dos.FileNames(), before);
}

// Reads: CONFIG.TG first, then one a record. Opens: CONFIG.TG, the list,
// then FAREAS.DAT.
const FailureCase kFailures[] = {
    {"AreaFileMissing", [](dos::FakeDos& d) { d.ScriptOpens({0, 0, dos::kFileNotFound}); }, 103,
     ""},
    {"ShortRecord",
     [](dos::FakeDos& d) {
       AddLargeTable(d);
       d.ShortReadsFrom(3);
     },
     100, ""},
    {"FullDisk",
     [](dos::FakeDos& d) {
       AddLargeTable(d);
       d.LimitWrites(1000);
     },
     101, ""},
    {"WriteFault", [](dos::FakeDos& d) { d.FailWritesFrom(1, dos::kWriteFault); }, 160, ""},
    {"TimeOut", [](dos::FakeDos& d) { d.ScriptOpens(Opens({0, 0}, 101)); }, 1,
     "TIme-Out trying to open \"C:\\TG\\DATA\\FAREAS.DAT\""},
    {"CtrlCDuringTheScan",
     [](dos::FakeDos& d) {
       AddLargeTable(d);
       d.RaiseBreakAtRead(3);
     },
     255, "^C"},
    {"ListLocked", [](dos::FakeDos& d) { d.ScriptOpens(Opens({0}, 101)); }, 1, nullptr},
    {"ListReadOnly", [](dos::FakeDos& d) { d.AddFile(kList, kOldList, dos::kReadOnly); }, 1,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailedRunTest,
                         testing::Combine(testing::ValuesIn(kFailures), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Appending" : "Replacing");
                         });

// The refusals of the list itself carry the message of the mode.
TEST_F(ListKeepingTest, ALockedListIsRefusedAfterASecondOfWaiting) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "no /A");
    dos = dos::FakeDos();
    SetUp();
    dos.ScriptOpens(Opens({0}, 101));
    EXPECT_EQ(Run(append), 1);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{append
                                                          ? "Unable to append/create output file!"
                                                          : "Unable to create output file!"});
    EXPECT_GE(dos.SleptMilliseconds(), 1000u);
    EXPECT_TRUE(dos.Creates().empty()) << "refused before anything is made";
  }
}

TEST_F(ListKeepingTest, AFinishedRunReplacesTheListThroughANewFileBesideIt) {
  dos.AddFile(kList, kOldList, dos::kArchive | dos::kHidden);
  const std::vector<std::string> before = dos.FileNames();
  dos.RaiseBreakWhenHeld();  // too late to stop the run
  EXPECT_EQ(Run(false), 0);
  EXPECT_TRUE(dos.BreaksHeld());
  EXPECT_EQ(dos.FileBytes(kList), kNewLines);
  EXPECT_EQ(dos.Creates(), std::vector<std::string>{kTemporary});
  EXPECT_EQ(dos.FileNames(), before);
  uint16_t attributes = 0;
  ASSERT_EQ(dos.GetAttributes(kList, &attributes), 0);
  EXPECT_EQ(attributes, dos::kArchive | dos::kHidden) << "the list keeps its attributes";
}

TEST_F(ListKeepingTest, AFinishedAppendAddsTheLinesAfterTheOldText) {
  const std::vector<std::string> before = dos.FileNames();
  EXPECT_EQ(Run(true), 0);
  EXPECT_EQ(dos.FileBytes(kList), "OLD ONE\r\nOLD TWO\r\n" + kNewLines);
  EXPECT_EQ(dos.FileNames(), before);
  const dos::FakeDos::OpenCall& last = dos.Opens().back();
  EXPECT_EQ(last.name, kList);
  EXPECT_EQ(last.mode, dos::kReadWriteDenyAll) << "appended under an exclusive lock";
}

// The old text fills the room left for it before the new lines when the
// list still ends where it did at the start (one new file); a list that
// ends in an end-of-file mark, or a directory that will not let the list
// be replaced, takes the longer ways, to the same list.
TEST_F(ListKeepingTest, AnAppendPutsTheOldTextAndTheLinesTogether) {
  const struct {
    const char* name;
    std::string old;
    bool renamesRefused;
    size_t creates;  // a second new file asks for AREAS.$$$, then takes AREAS.$01
  } cases[] = {
      {"the text ends at the end", "OLD ONE\r\nOLD TWO\r\n", false, 1},
      {"an end-of-file mark", kOldList, false, 3},
      {"no replace, the text ends at the end", "OLD ONE\r\nOLD TWO\r\n", true, 1},
      {"no replace, an end-of-file mark", kOldList, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos = dos::FakeDos();
    SetUp();
    dos.AddFile(kList, c.old);
    if (c.renamesRefused) dos.RefuseRenames(dos::kAccessDenied);
    const std::vector<std::string> before = dos.FileNames();
    EXPECT_EQ(Run(true), 0);
    EXPECT_EQ(dos.FileBytes(kList), "OLD ONE\r\nOLD TWO\r\n" + kNewLines);
    EXPECT_EQ(dos.FileNames(), before);
    EXPECT_EQ(dos.Creates().size(), c.creates);
  }
}

TEST_F(ListKeepingTest, AnAppendWaitsForTheListAndGivesUpAfterASecond) {
  const struct {
    int conflicts;
    int exitCode;
    std::string list;
  } cases[] = {{50, 0, "OLD ONE\r\nOLD TWO\r\n" + kNewLines}, {101, 1, kOldList}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conflicts);
    dos = dos::FakeDos();
    SetUp();
    const std::vector<std::string> before = dos.FileNames();
    dos.ScriptOpens(Opens({0, 0, 0}, c.conflicts));  // CONFIG.TG, the list, FAREAS.DAT
    EXPECT_EQ(Run(true), c.exitCode);
    EXPECT_EQ(dos.FileBytes(kList), c.list);
    EXPECT_EQ(dos.FileNames(), before);
    EXPECT_EQ(dos.SleptMilliseconds(), (c.conflicts < 101 ? c.conflicts : 100) * 10u);
    if (c.exitCode != 0) {
      EXPECT_EQ(ScreenLines(), std::vector<std::string>{std::string("TIme-Out trying to open \"") +
                                                        kList + "\""});
    }
  }
}

TEST_F(ListKeepingTest, AnAppendToAListNotThereMakesIt) {
  dos = dos::FakeDos();
  AddBoard(FourAreas());
  dos.AddDirectory("C:\\LISTS");
  EXPECT_EQ(Run(true), 0);
  EXPECT_EQ(dos.FileBytes(kList), kNewLines);
  EXPECT_FALSE(dos.HasFile(kTemporary));
}

// A killed run's file keeps its name; the next run takes the next name.
TEST_F(ListKeepingTest, ANewFileNameThatIsTakenIsPassedOver) {
  dos.AddFile(kTemporary, "LEFT BY A KILLED RUN");
  EXPECT_EQ(Run(false), 0);
  EXPECT_EQ(dos.FileBytes(kList), kNewLines);
  EXPECT_EQ(dos.FileBytes(kTemporary), "LEFT BY A KILLED RUN");
  EXPECT_EQ(dos.Creates(), (std::vector<std::string>{kTemporary, "C:\\LISTS\\AREAS.$01"}));
  EXPECT_FALSE(dos.HasFile("C:\\LISTS\\AREAS.$01"));
}

// A directory that takes no new file: the list is written in place, and
// a failed append there is undone, end-of-file mark included.
TEST_F(ListKeepingTest, AListInADirectoryThatTakesNoNewFileIsWrittenInPlace) {
  const struct {
    const char* name;
    bool append;
    bool fails;
    bool listThere;
    int exitCode;
    std::string list;  // empty: no list
  } cases[] = {
      {"replaced", false, false, true, 0, kNewLines},
      {"appended", true, false, true, 0, "OLD ONE\r\nOLD TWO\r\n" + kNewLines},
      {"failed append undone", true, true, true, 100, kOldList},
      {"no list to write", false, false, false, 1, ""},
  };
  constexpr char kLockedList[] = "C:\\RO\\AREAS.LST";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos = dos::FakeDos();
    AddBoard(FourAreas());
    dos.AddFile("C:\\RO", "", dos::kDirectory | dos::kReadOnly);
    if (c.listThere) dos.AddFile(kLockedList, kOldList);
    if (c.fails) {
      AddLargeTable(dos);
      dos.ShortReadsFrom(4);  // CONFIG.TG, the list's end, the first block, then short
    }
    std::vector<std::string> arguments = {kLockedList};
    if (c.append) arguments.push_back("/A");
    EXPECT_EQ(RunLister(arguments), c.exitCode);
    EXPECT_EQ(dos.HasFile(kLockedList), !c.list.empty());
    EXPECT_EQ(dos.FileBytes(kLockedList), c.list);
    EXPECT_FALSE(dos.HasFile("C:\\RO\\AREAS.$$$"));
  }
}

// Written in place, the list is the old one or the whole new one: the room
// is reserved before the first byte is written over, and a write that
// fails on the way puts the old bytes back. The breaks are held from the
// overwrite on, and the run ends with 0 even when one comes then.
constexpr char kReadOnlyList[] = "C:\\RO\\AREAS.LST";

TEST_F(ListKeepingTest, AListWrittenInPlaceIsTheOldOneOrTheWholeNewOne) {
  constexpr const char* kLockedList = kReadOnlyList;
  const struct {
    const char* name;
    bool append;
    void (*arrange)(dos::FakeDos&);
    int exitCode;
    bool becomesNew;
  } cases[] = {
      {"finished", false, [](dos::FakeDos&) {}, 0, true},
      {"finished, /A", true, [](dos::FakeDos&) {}, 0, true},
      {"too little room", false, [](dos::FakeDos& d) { d.LimitWrites(100000); }, 101, false},
      {"too little room, /A", true, [](dos::FakeDos& d) { d.LimitWrites(100000); }, 101, false},
      {"a write fails", false,
       [](dos::FakeDos& d) { d.FailOneWriteTo(kReadOnlyList, 2, dos::kWriteFault); }, 160, false},
      {"a write fails, /A", true,
       [](dos::FakeDos& d) { d.FailOneWriteTo(kReadOnlyList, 2, dos::kWriteFault); }, 160, false},
      {"a break at the commit", false, [](dos::FakeDos& d) { d.RaiseBreakWhenHeld(); }, 0, true},
      {"a break at the commit, /A", true, [](dos::FakeDos& d) { d.RaiseBreakWhenHeld(); }, 0,
       true},
  };
  std::string newLines;
  for (int i = 0; i < 400; ++i) newLines += std::string(200, 'd') + "\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos = dos::FakeDos();
    AddBoard(FourAreas());
    AddLargeTable(dos);
    dos.AddFile("C:\\RO", "", dos::kDirectory | dos::kReadOnly);
    dos.AddFile(kLockedList, kOldList);
    c.arrange(dos);
    std::vector<std::string> arguments = {kLockedList};
    if (c.append) arguments.push_back("/A");
    EXPECT_EQ(RunLister(arguments), c.exitCode);
    const std::string whole = c.append ? "OLD ONE\r\nOLD TWO\r\n" + newLines : newLines;
    EXPECT_EQ(dos.FileBytes(kLockedList) == whole, c.becomesNew);
    if (!c.becomesNew) {
      EXPECT_EQ(dos.FileBytes(kLockedList), kOldList);
    } else {
      EXPECT_TRUE(dos.BreaksHeld()) << "held to the end";
    }
    EXPECT_EQ(dos.FileNames().size(), 3u) << "CONFIG.TG, FAREAS.DAT and the list alone";
  }
}

// A list whose close fails when it is looked at is not known to be whole:
// the run is refused before the list is written in place.
TEST_F(ListKeepingTest, AListThatFailsToCloseIsLeftAsItWas) {
  constexpr char kLockedList[] = "C:\\RO\\AREAS.LST";
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appending" : "replacing");
    dos = dos::FakeDos();
    AddBoard(FourAreas());
    dos.AddFile("C:\\RO", "", dos::kDirectory | dos::kReadOnly);
    dos.AddFile(kLockedList, kOldList);
    dos.FailClose(2, dos::kAccessDenied);  // CONFIG.TG's, then the list's
    std::vector<std::string> arguments = {kLockedList};
    if (append) arguments.push_back("/A");
    EXPECT_EQ(RunLister(arguments), 1);
    EXPECT_EQ(dos.FileBytes(kLockedList), kOldList);
  }
}

// A list the directory lets be written but not replaced (another user's
// list under a sticky bit, a list mounted in its place): the finished list
// is copied over it. Any other refusal fails the run and keeps the list.
TEST_F(ListKeepingTest, AListThatMayNotBeReplacedIsCopiedOverInPlace) {
  const struct {
    const char* name;
    uint16_t refusal;
    int exitCode;
    std::string list;
  } cases[] = {
      {"access denied", dos::kAccessDenied, 0, kNewLines},
      {"another device", dos::kNotSameDevice, dos::kNotSameDevice, kOldList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos = dos::FakeDos();
    SetUp();
    dos.RefuseRenames(c.refusal);
    const std::vector<std::string> before = dos.FileNames();
    EXPECT_EQ(Run(false), c.exitCode);
    EXPECT_EQ(dos.FileBytes(kList), c.list);
    EXPECT_EQ(dos.FileNames(), before);
  }
}

TEST_F(ListKeepingTest, ADeviceIsWrittenDirectly) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "no /A");
    dos = dos::FakeDos();
    AddBoard(FourAreas());
    dos.AddDevice("NUL");
    std::vector<std::string> arguments = {"NUL"};
    if (append) arguments.push_back("/A");
    EXPECT_EQ(RunLister(arguments), 0);
    EXPECT_EQ(dos.FileBytes("NUL"), kNewLines);
    EXPECT_TRUE(dos.Creates().empty());
  }
}

// Named in another case, with another spelling of the path, it is still
// the same file.
TEST_F(ListKeepingTest, TheOutputIsNeverAFileTheRunReads) {
  dos.AddFile("C:\\LISTS\\HEAD.TXT", "HEADER\r\n");
  dos.AddFile("C:\\LISTS\\IN.LST", "*\r\n");
  dos.AddFile("C:\\LISTS\\OUT.LST", "X\r\n");
  const std::vector<std::string> options = {"/O:C:\\LISTS\\HEAD.TXT", "/I:C:\\LISTS\\IN.LST",
                                            "/X:C:\\LISTS\\OUT.LST"};
  const char* outputs[] = {"c:\\tg\\config.tg", "C:\\TG\\DATA\\..\\DATA\\FAREAS.DAT",
                           "C:\\LISTS\\head.txt", "C:\\LISTS\\IN.LST", "c:\\lists\\out.lst"};
  for (const char* output : outputs) {
    for (bool append : {false, true}) {
      SCOPED_TRACE(std::string(output) + (append ? " /A" : ""));
      const std::string before = dos.FileBytes(output);
      std::vector<std::string> arguments = options;
      arguments.push_back(output);
      if (append) arguments.push_back("/A");
      EXPECT_EQ(RunLister(arguments), 1);
      EXPECT_EQ(ScreenRow(0) + ScreenRow(1),
                std::string("The output file \"") + output + "\" is one of the files this run reads!");
      EXPECT_EQ(dos.FileBytes(output), before);
      EXPECT_TRUE(dos.Creates().empty());
    }
  }
}

}  // namespace
}  // namespace arwalk_test
