// One table of cases run over both implementations of the DOS services:
// the host's, on a temporary tree mapped as drive E:, and the fake the
// program tests stand on, holding the same files. Where the two gave
// different answers, a program test over the fake would prove nothing
// about the program on the host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "dos/host/host_dos.h"
#include "tests/dos/temp_tree.h"
#include "tests/fake_dos/fake_dos.h"

namespace dos {
namespace {

// E:\DATA.BIN "0123456789", E:\LIST.TXT "OLD", E:\LOCKED.TXT read-only,
// E:\DIR a directory.
class World {
 public:
  // The test holds either world through a World pointer, so deleting it must reach the derived
  // destructor and release the tree or the fake.
  virtual ~World() = default;
  virtual DosServices& Dos() = 0;
};

class HostWorld : public World {
 public:
  HostWorld() {
    tree_.MakeDirectory("DIR");
    tree_.WriteFile("DATA.BIN", "0123456789");
    tree_.WriteFile("LIST.TXT", "OLD");
    tree_.WriteFile("LOCKED.TXT", "KEEP");
    // Made read-only after its contents are written; 0444 is the host's counterpart of the
    // kReadOnly attribute the fake's file is given.
    chmod(tree_.Path("LOCKED.TXT").c_str(), 0444);
    DriveMap map;
    std::string error;
    if (DriveMap::Parse(("E=" + tree_.Root()).c_str(), &map, &error)) {
      dos_ = std::make_unique<HostDos>(map, std::vector<std::string>{});
    }
  }
  DosServices& Dos() override { return *dos_; }

 private:
  // Declared before dos_ and so destroyed after it: the services go first, while the directory
  // they are mapped on still exists.
  TempTree tree_;
  std::unique_ptr<HostDos> dos_;
};

class FakeWorld : public World {
 public:
  FakeWorld() {
    dos_.AddDirectory("E:\\DIR");
    dos_.AddFile("E:\\DATA.BIN", "0123456789");
    dos_.AddFile("E:\\LIST.TXT", "OLD");
    // The attributes are passed outright only here, since the cases that open or create over
    // LOCKED.TXT expect status 5.
    dos_.AddFile("E:\\LOCKED.TXT", "KEEP", kReadOnly | kArchive);
  }
  DosServices& Dos() override { return dos_; }

 private:
  FakeDos dos_;
};

// Decimal text lets a status be joined with file contents or flags into the one string that a case
// compares.
std::string Status(uint16_t status) {
  return std::to_string(status);
}

// The status of opening `name` read-only and, when it opens, its bytes.
std::string Contents(DosServices& dos, const char* name) {
  Handle handle = 0;
  uint16_t status = dos.Open(name, kReadOnlyCompatibility, &handle);
  if (status != kOk) return Status(status);
  // Larger than the longest file in these cases, the 10 bytes of DATA.BIN, so one read is enough.
  char bytes[64];
  uint16_t got = 0;
  uint16_t read = dos.Read(handle, bytes, sizeof bytes, &got);
  (void)dos.Close(handle);
  // A success is marked by "0 " before the bytes, so LIST.TXT gives "0 OLD", while a missing file
  // gives just "2".
  return read != kOk ? Status(read) : "0 " + std::string(bytes, got);
}

// One case: a call on the services that returns its whole outcome as text, and the text both
// implementations must give. The name becomes part of a test name, so it must be unique and hold
// no spaces or punctuation.
struct ContractCase {
  const char* name;
  std::function<std::string(DosServices&)> call;
  std::string expected;
};

const ContractCase kCases[] = {
    // Opens and the statuses that tell why one fails.
    {"OpenMissingFile", [](DosServices& d) { return Contents(d, "E:\\NONE.TXT"); }, "2"},
    {"OpenInMissingDirectory", [](DosServices& d) { return Contents(d, "E:\\NONE\\X.TXT"); }, "3"},
    {"OpenDirectory", [](DosServices& d) { return Contents(d, "E:\\DIR"); }, "5"},
    {"OpenAnyCase", [](DosServices& d) { return Contents(d, "e:\\data.bin"); }, "0 0123456789"},
    {"OpenBadAccessCode",
     [](DosServices& d) {
       Handle h = 0;
       // DOS access codes 0, 1 and 2 are read, write and both; 3 names none of them.
       return Status(d.Open("E:\\DATA.BIN", 0x03, &h));
     },
     "12"},
    {"OpenReadOnlyForWriting",
     [](DosServices& d) {
       Handle h = 0;
       return Status(d.Open("E:\\LOCKED.TXT", kWriteOnlyDenyAll, &h));
     },
     "5"},
    {"CreateOverReadOnly",
     [](DosServices& d) {
       Handle h = 0;
       std::string status = Status(d.Create("E:\\LOCKED.TXT", 0, &h));
       // Reading the file afterwards shows that the refused create did not empty it: "5" for the
       // create, then "0 KEEP".
       return status + " " + Contents(d, "E:\\LOCKED.TXT");
     },
     "5 0 KEEP"},
    {"SeekBeforeTheStart",
     [](DosServices& d) {
       Handle h = 0;
       uint32_t position = 0;
       // A failed preparation returns a word that cannot equal the expected status, so it is not
       // mistaken for a seek result.
       if (d.Open("E:\\DATA.BIN", kReadOnlyCompatibility, &h) != kOk) return std::string("open");
       return Status(d.Seek(h, -1, kFromStart, &position));
     },
     "25"},
    // A new file only where none is.
    {"CreateNewOverAFile",
     [](DosServices& d) {
       Handle h = 0;
       std::string status = Status(d.CreateNew("E:\\LIST.TXT", 0, &h));
       return status + " " + Contents(d, "E:\\LIST.TXT");
     },
     "80 0 OLD"},
    {"CreateNewMakesOne",
     [](DosServices& d) {
       Handle h = 0;
       uint16_t status = d.CreateNew("E:\\NEW.TXT", 0, &h);
       uint16_t done = 0;
       // Each step runs only if the one before succeeded, so status keeps the first failure. The
       // file is closed before Contents opens it again.
       if (status == kOk) status = d.Write(h, "NEW", 3, &done);
       if (status == kOk) status = d.Close(h);
       return Status(status) + " " + Contents(d, "E:\\NEW.TXT");
     },
     "0 0 NEW"},
    {"CreateNewInMissingDirectory",
     [](DosServices& d) {
       Handle h = 0;
       return Status(d.CreateNew("E:\\NONE\\NEW.TXT", 0, &h));
     },
     "3"},
    // Delete and rename.
    {"DeleteMissing", [](DosServices& d) { return Status(d.Delete("E:\\NONE.TXT")); }, "2"},
    {"DeleteDirectory", [](DosServices& d) { return Status(d.Delete("E:\\DIR")); }, "5"},
    {"DeleteAFile",
     [](DosServices& d) {
       std::string status = Status(d.Delete("E:\\LIST.TXT"));
       return status + " " + Contents(d, "E:\\LIST.TXT");
     },
     "0 2"},
    {"RenameMissing", [](DosServices& d) { return Status(d.Rename("E:\\NONE.TXT", "E:\\X.TXT")); },
     "2"},
    {"RenameOntoADirectory",
     [](DosServices& d) { return Status(d.Rename("E:\\LIST.TXT", "E:\\DIR")); }, "5"},
    {"RenameReplacesAFile",
     [](DosServices& d) {
       std::string status = Status(d.Rename("E:\\DATA.BIN", "E:\\LIST.TXT"));
       std::string list = Contents(d, "E:\\LIST.TXT");
       // Expected "0 0 0123456789 2" reads as: rename succeeded, LIST.TXT opens with DATA.BIN's
       // bytes, and the old name is not found.
       return status + " " + list + " " + Contents(d, "E:\\DATA.BIN");
     },
     "0 0 0123456789 2"},
    {"RenameIntoMissingDirectory",
     [](DosServices& d) { return Status(d.Rename("E:\\LIST.TXT", "E:\\NONE\\LIST.TXT")); }, "3"},
    // Names of one file.
    {"SameFileInAnotherSpelling",
     [](DosServices& d) {
       // One digit for each comparison, "100" in all: another case and a path through ".." still
       // name the same file, two different files do not match, and a missing file does not match
       // even itself.
       return std::to_string(d.SameFile("E:\\LIST.TXT", "e:\\dir\\..\\list.txt")) +
              std::to_string(d.SameFile("E:\\LIST.TXT", "E:\\DATA.BIN")) +
              std::to_string(d.SameFile("E:\\NONE.TXT", "E:\\NONE.TXT"));
     },
     "100"},
    {"TrueNameInMissingDirectory",
     [](DosServices& d) {
       char buffer[256];
       return Status(d.TrueName("E:\\NONE\\X.TXT", buffer));
     },
     "3"},
    {"TrueNameOfTheSameFileIsTheSame",
     [](DosServices& d) {
       char a[256];
       char b[256];
       uint16_t status = d.TrueName("E:\\LIST.TXT", a);
       if (status == kOk) status = d.TrueName("e:\\DIR\\..\\LIST.TXT", b);
       // Only the equality of the two names is compared, not their text, so the case does not fix
       // what form a true name takes.
       return Status(status) + " " + std::to_string(std::string(a) == std::string(b));
     },
     "0 1"},
    {"DeviceOrFile",
     [](DosServices& d) {
       Handle h = 0;
       // Both flags start at the opposite of the expected answer, so a call that left them
       // untouched would fail. Handle 1 is DOS's standard output; "01" means the file is no device
       // and handle 1 is one.
       bool file = true;
       bool console = false;
       if (d.Open("E:\\DATA.BIN", kReadOnlyCompatibility, &h) != kOk) return std::string("open");
       uint16_t status = d.IsDevice(h, &file);
       if (status == kOk) status = d.IsDevice(1, &console);
       return Status(status) + " " + std::to_string(file) + std::to_string(console);
     },
     "0 01"},
};

// The parameter pairs a case with a flag that is true for the host and false for the fake.
class DosContractTest : public testing::TestWithParam<std::tuple<ContractCase, bool>> {};

TEST_P(DosContractTest, BothImplementationsAgree) {
  const auto& [c, host] = GetParam();
  // A new world is built for every run, so a case that deletes or renames files cannot disturb
  // another.
  std::unique_ptr<World> world;
  if (host) {
    world = std::make_unique<HostWorld>();
  } else {
    world = std::make_unique<FakeWorld>();
  }
  EXPECT_EQ(c.call(world->Dos()), c.expected);
}

// Combine pairs every case with both values of Bool, so each one runs once on the fake and once on
// the host.
INSTANTIATE_TEST_SUITE_P(Cases, DosContractTest,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                           // The suffix keeps the two runs of a case apart, as in
                           // DeleteAFileOnTheHost and DeleteAFileOnTheFake.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "OnTheHost" : "OnTheFake");
                         });

// The host's own ways in come from the host's services, and from the
// fake only while it plays them; a fake that does has no host paths, and
// keeps the diagnostics it is given.
TEST(HostHooksTest, TheHostGivesThemAndTheFakeWhileItPlaysTheHost) {
  HostWorld host;
  EXPECT_NE(host.Dos().Host(), nullptr);

  FakeDos fake;
  EXPECT_EQ(fake.Host(), nullptr);
  fake.SetOnHost(true);
  HostHooks* hooks = fake.Host();
  // An ASSERT, because the pointer is used right below.
  ASSERT_NE(hooks, nullptr);
  // The path and the flag start with values that a refusal must clear: the call returns
  // kInvalidFunction and still leaves an empty path and false.
  char path[16] = "x";
  bool exists = true;
  EXPECT_EQ(hooks->HostPath("E:\\DATA.BIN", path, sizeof path, &exists), kInvalidFunction);
  EXPECT_EQ(std::string(path), "");
  EXPECT_FALSE(exists);
  // 12 is the length of the text without its terminator; the line end in the expected diagnostics
  // is added by the fake.
  hooks->WriteDiagnostic("arwalk: seen", 12);
  EXPECT_EQ(fake.Diagnostics(), "arwalk: seen\n");
}

}  // namespace
}  // namespace dos
