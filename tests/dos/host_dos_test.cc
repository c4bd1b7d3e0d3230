/*
 * Exercises DOS file, handle, attribute, environment, memory and break services against real files
 * in a temporary directory. The tests act through DOS names and handle numbers, then look at the
 * same files with host calls to see what really happened. Handles index a table whose first five
 * entries are taken from the start, so a test's first open gets 5. The services note the current
 * directory when they are built, so tests about it move first and build their own services
 * afterwards. The last test goes through MakeHostDos, which takes the drives from DOSDRIVES and
 * the words from argv.
 */
#include "dos/host/host_dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/dos/temp_tree.h"

namespace dos {
namespace {

// Services whose drive E: is a fresh temporary directory.
class HostDosTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the bodies can use dos_ without
  // checking it.
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.MakeDirectory("DIR"));
    // Each byte is the digit of its own offset, so the content left after a test shows where a
    // write or a cut took place.
    ASSERT_TRUE(tree_.WriteFile("DATA.BIN", "0123456789"));
    dos_ = MakeServices("E=" + tree_.Root());
    ASSERT_NE(dos_, nullptr);
  }

  // Returns null when the text does not parse. CheckRoots is not called, so a drive may name a
  // directory that does not exist; one test below relies on that.
  static std::unique_ptr<HostDos> MakeServices(const std::string& drives) {
    DriveMap map;
    std::string error;
    if (!DriveMap::Parse(drives.c_str(), &map, &error)) return nullptr;
    return std::make_unique<HostDos>(map, std::vector<std::string>{});
  }

  // Returns -1 when stat fails, as for a missing file, and 0 for an empty one, so a test can tell
  // the two apart.
  off_t HostSize(const std::string& relative) const {
    struct stat status;
    return stat(tree_.Path(relative).c_str(), &status) == 0 ? status.st_size : -1;
  }

  TempTree tree_;
  // Declared after tree_ and therefore destroyed before it, while the directory its handles refer
  // to is still there.
  std::unique_ptr<HostDos> dos_;
};

TEST_F(HostDosTest, CreateWriteSeekReadClose) {
  Handle handle = 0;
  ASSERT_EQ(dos_->Create("e:\\out.txt", 0, &handle), kOk);
  uint16_t done = 0;
  ASSERT_EQ(dos_->Write(handle, "hello world", 11, &done), kOk);
  EXPECT_EQ(done, 11);

  // An odd starting value, so that a Seek which stores nothing is noticed.
  uint32_t position = 99;
  // The write left the pointer at 11, and 11 - 5 = 6 is the offset of the "w".
  ASSERT_EQ(dos_->Seek(handle, -5, kFromCurrent, &position), kOk);
  EXPECT_EQ(position, 6u);
  char buffer[16] = {};
  // Asks for 16 bytes with only 5 left: the read ends short and still returns kOk.
  ASSERT_EQ(dos_->Read(handle, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), "world");
  ASSERT_EQ(dos_->Seek(handle, 0, kFromEnd, &position), kOk);
  EXPECT_EQ(position, 11u);
  ASSERT_EQ(dos_->Seek(handle, 1, kFromStart, &position), kOk);
  EXPECT_EQ(position, 1u);

  // A move before the start fails and keeps the pointer.
  EXPECT_EQ(dos_->Seek(handle, -2, kFromCurrent, &position), kSeekError);
  // The refused move would have gone from 1 to -1. Four bytes read from offset 1 are "ello", which
  // shows that the pointer is still there.
  ASSERT_EQ(dos_->Read(handle, buffer, 4, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), "ello");

  EXPECT_EQ(dos_->Close(handle), kOk);
  // The first Close freed the number, so both a second Close and a Read have to be refused.
  EXPECT_EQ(dos_->Close(handle), kInvalidHandle);
  EXPECT_EQ(dos_->Read(handle, buffer, 1, &done), kInvalidHandle);
  EXPECT_EQ(tree_.ReadFile("out.txt"), "hello world");
}

// Reads of read-only files are served from a read-ahead buffer; what a
// program sees must be the same as reading the file itself: the bytes in
// order, the pointer where the reads left it, and two handles apart.
TEST_F(HostDosTest, ReadAheadKeepsBytesAndPointersExact) {
  std::string table;
  // The letters repeat every 23 bytes, which divides neither the record size of 411 nor any power
  // of two. A record or buffer skipped or given twice would shift the letters and show.
  for (int i = 0; i < 100000; ++i) table += static_cast<char>('A' + i % 23);
  ASSERT_TRUE(tree_.WriteFile("TABLE.DAT", table));
  Handle first = 0;
  Handle second = 0;
  // 0x40 is read access in the low bits and deny none, 4, in the sharing bits above them, so the
  // same file can be open twice.
  ASSERT_EQ(dos_->Open("E:\\TABLE.DAT", 0x40, &first), kOk);
  ASSERT_EQ(dos_->Open("E:\\TABLE.DAT", 0x40, &second), kOk);
  char record[411];
  uint16_t done = 0;
  std::string seen;
  // 200 records of 411 bytes make 82200, past what 16 bits can count but short of the end at
  // 100000.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(dos_->Read(first, record, sizeof record, &done), kOk);
    seen.append(record, done);
  }
  EXPECT_EQ(seen, table.substr(0, 200 * 411));
  ASSERT_EQ(dos_->Read(second, record, 10, &done), kOk);  // takes the buffer over
  EXPECT_EQ(std::string(record, done), table.substr(0, 10));
  uint32_t position = 0;
  // A move by 0 only asks for the pointer. It must be 82200, the end of the bytes handed out,
  // however far the host file has been read ahead.
  ASSERT_EQ(dos_->Seek(first, 0, kFromCurrent, &position), kOk);
  EXPECT_EQ(position, 200u * 411);
  // The second handle has taken 10 bytes, so 10 - 3 = 7, inside what has already been read. The
  // next read must start there and not where the buffer ends.
  ASSERT_EQ(dos_->Seek(second, -3, kFromCurrent, &position), kOk);
  EXPECT_EQ(position, 7u);
  ASSERT_EQ(dos_->Read(second, record, 5, &done), kOk);
  EXPECT_EQ(std::string(record, done), table.substr(7, 5));
  ASSERT_EQ(dos_->Seek(first, -411, kFromEnd, &position), kOk);
  ASSERT_EQ(dos_->Read(first, record, sizeof record, &done), kOk);
  EXPECT_EQ(std::string(record, done), table.substr(table.size() - 411));
  // The record before ended exactly at the end of the file. DOS reports the end as a successful
  // read of 0 bytes.
  ASSERT_EQ(dos_->Read(first, record, sizeof record, &done), kOk);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dos_->Close(first), kOk);
  EXPECT_EQ(dos_->Close(second), kOk);
}

// A large read with nothing read ahead goes straight to the caller; mixed
// with small ones it still gives the file in order and leaves the pointer
// where the bytes taken end.
TEST_F(HostDosTest, LargeReadsBesideTheReadAheadKeepTheOrder) {
  std::string table;
  for (int i = 0; i < 100000; ++i) table += static_cast<char>('a' + i % 19);
  ASSERT_TRUE(tree_.WriteFile("TABLE.DAT", table));
  Handle handle = 0;
  ASSERT_EQ(dos_->Open("E:\\TABLE.DAT", 0x40, &handle), kOk);
  // 65535 is the largest count that a 16-bit request can carry.
  std::vector<char> buffer(65535);
  std::string seen;
  // The first four counts add up to 69010, so the request for 65535 gets the 30990 bytes that are
  // left and the last one gets none. Together that is the whole table.
  for (uint16_t count : {40000, 10, 20000, 9000, 65535, 100}) {
    uint16_t done = 0;
    ASSERT_EQ(dos_->Read(handle, buffer.data(), count, &done), kOk);
    seen.append(buffer.data(), done);
  }
  EXPECT_EQ(seen, table);
  uint32_t position = 0;
  ASSERT_EQ(dos_->Seek(handle, -50000, kFromCurrent, &position), kOk);
  EXPECT_EQ(position, 50000u);
  EXPECT_EQ(dos_->Close(handle), kOk);
}

// A read-only file can be read in place, out of the read-ahead buffer;
// other handles are left to Read.
TEST_F(HostDosTest, ReadInPlaceHandsOutTheReadAheadBuffer) {
  std::string table;
  // 600000 bytes, so that calls of at most 60000 bytes have to go back to the file again and
  // again.
  for (int i = 0; i < 600000; ++i) table += static_cast<char>('a' + i % 17);
  ASSERT_TRUE(tree_.WriteFile("TABLE.DAT", table));
  Handle handle = 0;
  ASSERT_EQ(dos_->Open("E:\\TABLE.DAT", 0x40, &handle), kOk);
  std::string seen;
  int reads = 0;
  for (;;) {
    FarBuffer where;
    uint16_t done = 0;
    ASSERT_EQ(dos_->ReadInPlace(handle, 60000, &where, &done), kOk);
    if (done == 0) break;
    // The bytes are copied out before the next call, so the test does not depend on the buffer
    // keeping its content.
    seen.append(reinterpret_cast<const char*>(where.address), done);
    ++reads;
  }
  EXPECT_EQ(seen, table);
  // 600000 / 60000 = 10 is the fewest calls possible. A call may give less than was asked, so more
  // are allowed, and only a count of 0 ends the loop.
  EXPECT_GE(reads, 10);
  uint32_t position = 0;
  ASSERT_EQ(dos_->Seek(handle, 0, kFromCurrent, &position), kOk);
  EXPECT_EQ(position, table.size());
  Handle written = 0;
  ASSERT_EQ(dos_->Create("E:\\OUT.DAT", 0, &written), kOk);
  FarBuffer where;
  uint16_t done = 0;
  EXPECT_EQ(dos_->ReadInPlace(written, 10, &where, &done), kInvalidFunction);
  EXPECT_EQ(dos_->Close(written), kOk);
  EXPECT_EQ(dos_->Close(handle), kOk);
}

TEST_F(HostDosTest, CreateReplacesAFileFoundWithoutCase) {
  Handle handle = 0;
  ASSERT_EQ(dos_->Create("E:\\data.bin", 0, &handle), kOk);
  EXPECT_EQ(dos_->Close(handle), kOk);
  // The existing file is emptied under the name it has. On a host that tells case apart, a plain
  // create would have made a second file, which the next check rules out.
  EXPECT_EQ(HostSize("DATA.BIN"), 0);
  EXPECT_EQ(HostSize("data.bin"), -1);
}

TEST_F(HostDosTest, WriteOfNothingSetsTheEndAtThePointer) {
  Handle handle = 0;
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", kReadWriteAccess, &handle), kOk);
  uint32_t position = 0;
  ASSERT_EQ(dos_->Seek(handle, 4, kFromStart, &position), kOk);
  // Starts at 1, so the 0 expected below must have been stored by Write.
  uint16_t done = 1;
  // In DOS a write of 0 bytes cuts or extends the file to the pointer. At offset 4 that leaves
  // "0123" of the ten digits.
  EXPECT_EQ(dos_->Write(handle, "", 0, &done), kOk);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dos_->Close(handle), kOk);
  EXPECT_EQ(tree_.ReadFile("DATA.BIN"), "0123");
}

TEST_F(HostDosTest, AccessOfTheHandleIsKept) {
  Handle handle = 0;
  uint16_t done = 0;
  char byte = 0;
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", kReadAccess | (kDenyNone << 4), &handle), kOk);
  EXPECT_EQ(dos_->Write(handle, "x", 1, &done), kAccessDenied);
  // A write of nothing would change the file's length, so it needs write access like any other
  // write.
  EXPECT_EQ(dos_->Write(handle, "", 0, &done), kAccessDenied);
  EXPECT_EQ(dos_->Close(handle), kOk);
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", kWriteAccess, &handle), kOk);
  EXPECT_EQ(dos_->Read(handle, &byte, 1, &done), kAccessDenied);
  EXPECT_EQ(dos_->Close(handle), kOk);
  EXPECT_EQ(tree_.ReadFile("DATA.BIN"), "0123456789");
}

struct FailedOpenCase {
  const char* name;
  // The low bits hold the access: 0 read, 1 write, 2 both. The sharing mode is in bits 4 to 6,
  // where 4 is the highest. So 0x03 has a bad access and 0x50, with 5, a bad sharing mode.
  uint8_t mode;
  uint16_t status;
};

TEST_F(HostDosTest, FailedOpensGiveTheDosStatus) {
  // When only the last name is missing the status is kFileNotFound. When something before it is
  // missing or is a file, it is kPathNotFound, and so it is for an unmapped drive or a name that
  // ends in a backslash.
  const FailedOpenCase kCases[] = {
      {"E:\\DIR", 0x40, kAccessDenied},
      {"E:\\dir\\.", 0x00, kAccessDenied},
      {"E:\\MISSING.DAT", 0x40, kFileNotFound},
      {"E:\\NODIR\\FILE.DAT", 0x40, kPathNotFound},
      {"E:\\DATA.BIN\\FILE.DAT", 0x40, kPathNotFound},
      {"Q:\\DATA.BIN", 0x40, kPathNotFound},
      {"E:\\DIR\\", 0x40, kPathNotFound},
      {"E:\\DATA.BIN", 0x03, kInvalidAccessCode},
      {"E:\\DATA.BIN", 0x50, kInvalidAccessCode},
  };
  for (const FailedOpenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // 77 must still be there afterwards: a failed open leaves the caller's handle alone.
    Handle handle = 77;
    EXPECT_EQ(dos_->Open(c.name, c.mode, &handle), c.status);
    EXPECT_EQ(handle, 77);
  }
  // 5 is the entry the first open would take, so finding it free shows that none of the failures
  // kept one.
  EXPECT_EQ(dos_->HandleEntry(5), kFreeHandle);
  Handle handle = 0;
  EXPECT_EQ(dos_->Create("E:\\DIR", 0, &handle), kAccessDenied);
  EXPECT_EQ(dos_->Create("E:\\NODIR\\NEW.TXT", 0, &handle), kPathNotFound);
}

// Root may write any file, so the refusal shows only for other users.
TEST_F(HostDosTest, ReadOnlyFileRefusesWriting) {
  if (geteuid() == 0) GTEST_SKIP() << "root bypasses file permissions";
  ASSERT_EQ(chmod(tree_.Path("DATA.BIN").c_str(), 0444), 0);
  Handle handle = 0;
  EXPECT_EQ(dos_->Open("E:\\DATA.BIN", kReadWriteAccess, &handle), kAccessDenied);
  uint16_t attributes = 0;
  // The mode 0444 set above must come back as the read-only attribute beside the archive one.
  ASSERT_EQ(dos_->GetAttributes("E:\\DATA.BIN", &attributes), kOk);
  EXPECT_EQ(attributes, kArchive | kReadOnly);
}

struct LockCase {
  const char* what;
  int otherLock;  // 0: no other descriptor holds a lock
  uint8_t mode;
  uint16_t status;
};

TEST_F(HostDosTest, AnExclusiveLockElsewhereFailsTheOpen) {
  // The results follow from flock's rules: deny none goes with a shared lock, which another shared
  // lock allows, and deny all needs an exclusive one, which any other lock prevents.
  const LockCase kCases[] = {
      {"exclusive, deny none", LOCK_EX, 0x40, kGeneralFailure},
      {"exclusive, compatibility", LOCK_EX, 0x02, kGeneralFailure},
      {"shared, deny none", LOCK_SH, 0x40, kOk},
      {"shared, deny all", LOCK_SH, 0x10, kGeneralFailure},
      {"none, deny all", 0, 0x12, kOk},
  };
  for (const LockCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // flock locks belong to the open file description, so a second open in this same process
    // conflicts just as another process would.
    int other = open(tree_.Path("DATA.BIN").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    if (c.otherLock != 0) {
      ASSERT_EQ(flock(other, c.otherLock | LOCK_NB), 0);
    }
    Handle handle = 0;
    EXPECT_EQ(dos_->Open("E:\\DATA.BIN", c.mode, &handle), c.status);
    if (c.status == kOk) {
      EXPECT_EQ(dos_->Close(handle), kOk);
    } else {
      // By the time the lock is refused the host file is already open, so the failure path must
      // not leave an entry taken.
      EXPECT_EQ(dos_->HandleEntry(5), kFreeHandle);
    }
    // Closing the descriptor drops its lock, so the next row starts with an unlocked file.
    close(other);
  }
}

TEST_F(HostDosTest, ReadersHoldASharedLockWhileOpen) {
  Handle first = 0;
  Handle second = 0;
  Handle exclusive = 0;
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", 0x40, &first), kOk);
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", 0x40, &second), kOk);
  int other = open(tree_.Path("DATA.BIN").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  // The services' own handles count as well: deny all fails while two readers are open in the same
  // table.
  EXPECT_EQ(dos_->Open("E:\\DATA.BIN", 0x12, &exclusive), kGeneralFailure);
  EXPECT_EQ(dos_->Close(first), kOk);
  EXPECT_EQ(dos_->Close(second), kOk);
  // The same descriptor that was refused above gets the lock now, so both closes have really let
  // go of the file.
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST_F(HostDosTest, HandleTableAsANewProcessHasIt) {
  // Entries 0 to 2 share one value for the console, 3 is AUX and 4 the printer.
  const uint8_t kStart[] = {1, 1, 1, 0, 2};
  ASSERT_EQ(dos_->HandleCount(), kHandleTableSize);
  // Goes two numbers past the end: HandleEntry must call those free too, not read outside the
  // table.
  for (Handle handle = 0; handle < kHandleTableSize + 2; ++handle) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(dos_->HandleEntry(handle), handle < 5 ? kStart[handle] : kFreeHandle);
  }

  // New handles take the lowest free entry until none is left.
  Handle handle = 0;
  for (Handle expected = 5; expected < kHandleTableSize; ++expected) {
    ASSERT_EQ(dos_->Open("E:\\DATA.BIN", 0x40, &handle), kOk);
    EXPECT_EQ(handle, expected);
    EXPECT_NE(dos_->HandleEntry(handle), kFreeHandle);
  }
  EXPECT_EQ(dos_->Open("E:\\DATA.BIN", 0x40, &handle), kTooManyOpenFiles);
  EXPECT_EQ(dos_->Create("E:\\NEW.TXT", 0, &handle), kTooManyOpenFiles);
  // With no entry left, Create must fail before it makes a host file, or an empty NEW.TXT would
  // remain.
  EXPECT_EQ(HostSize("NEW.TXT"), -1);

  // Two gaps are made and the opens must fill 3 before 9. Handle 3 is one of the five taken at the
  // start, so those can be closed and used again like the others.
  ASSERT_EQ(dos_->Close(9), kOk);
  ASSERT_EQ(dos_->Close(3), kOk);
  EXPECT_EQ(dos_->HandleEntry(3), kFreeHandle);
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", 0x40, &handle), kOk);
  EXPECT_EQ(handle, 3);
  ASSERT_EQ(dos_->Open("E:\\DATA.BIN", 0x40, &handle), kOk);
  EXPECT_EQ(handle, 9);
  // The table's size is one more than the last valid handle.
  EXPECT_EQ(dos_->Close(kHandleTableSize), kInvalidHandle);
}

TEST_F(HostDosTest, AuxAndPrinterDiscardWritesAndReadNothing) {
  for (Handle handle : {Handle{3}, Handle{4}}) {
    SCOPED_TRACE(handle);
    uint16_t done = 0;
    // The full count comes back although nothing is kept, so a program sees its output as written.
    // Reading gives 0 bytes with kOk, which a program takes as the end of the file.
    EXPECT_EQ(dos_->Write(handle, "abc", 3, &done), kOk);
    EXPECT_EQ(done, 3);
    char buffer[4];
    EXPECT_EQ(dos_->Read(handle, buffer, sizeof buffer, &done), kOk);
    EXPECT_EQ(done, 0);
  }
}

TEST_F(HostDosTest, FullDiskEndsTheWriteShortWithoutAnError) {
  // Each write to /dev/full fails for lack of space. The link gives that device a name on drive
  // E:, and the open finds it without regard to case.
  ASSERT_EQ(symlink("/dev/full", tree_.Path("FULL").c_str()), 0);
  Handle handle = 0;
  ASSERT_EQ(dos_->Open("E:\\full", kWriteAccess, &handle), kOk);
  uint16_t done = 99;
  // DOS reports a full disk by a count below the one asked for, with a successful status, so a
  // program has to compare the two.
  EXPECT_EQ(dos_->Write(handle, "0123456789", 10, &done), kOk);
  EXPECT_LT(done, 10);
  EXPECT_EQ(dos_->Close(handle), kOk);
}

struct AttributeCase {
  const char* name;
  uint16_t status;
  uint16_t attributes;
};

TEST_F(HostDosTest, AttributesFromTheHostFile) {
  // A slash serves as well as a backslash. A closing backslash fails even for a directory that
  // exists, and so does an empty name.
  const AttributeCase kCases[] = {
      {"E:\\DIR", kOk, kDirectory},
      {"e:/dir", kOk, kDirectory},
      {"E:\\DATA.BIN", kOk, kArchive},
      {"E:\\MISSING", kFileNotFound, 0},
      {"E:\\NODIR\\MISSING", kPathNotFound, 0},
      {"E:\\DIR\\", kPathNotFound, 0},
      {"", kPathNotFound, 0},
  };
  for (const AttributeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    uint16_t attributes = 0;
    EXPECT_EQ(dos_->GetAttributes(c.name, &attributes), c.status);
    if (c.status == kOk) {
      EXPECT_EQ(attributes, c.attributes);
    }
  }
}

TEST_F(HostDosTest, CurrentDriveAndDirectory) {
  ASSERT_TRUE(tree_.MakeDirectory("DIR/Sub"));
  // Has to come before MakeServices, because the services take the current directory when they are
  // built.
  CurrentDirectoryGuard inSub(tree_.Path("DIR/Sub"));
  ASSERT_TRUE(inSub.Moved());
  std::unique_ptr<HostDos> dos = MakeServices("E=" + tree_.Root());
  ASSERT_NE(dos, nullptr);
  // CurrentDrive counts from A: as 0, whereas CurrentDirectory counts from 1 and keeps 0 for the
  // current drive. E: is therefore 4 here and 5 below.
  EXPECT_EQ(dos->CurrentDrive(), 4);
  char buffer[256];
  ASSERT_EQ(dos->CurrentDirectory(0, buffer), kOk);
  // The directory is given without drive or leading backslash, so a drive's root is the empty
  // string.
  EXPECT_STREQ(buffer, "DIR\\Sub");
  ASSERT_EQ(dos->CurrentDirectory(5, buffer), kOk);
  EXPECT_STREQ(buffer, "DIR\\Sub");
  // C: is the host root, not the current drive: at its root.
  ASSERT_EQ(dos->CurrentDirectory(3, buffer), kOk);
  EXPECT_STREQ(buffer, "");
  // 4 is D:, which has no directory since the host root took C:. 27 is one past Z:.
  EXPECT_EQ(dos->CurrentDirectory(4, buffer), kInvalidDrive);
  EXPECT_EQ(dos->CurrentDirectory(27, buffer), kInvalidDrive);
}

// The current directory is the one the services started in, as DOS keeps
// a process's own: a directory removed later fails the names below it
// instead of sending them to a drive's root.
TEST_F(HostDosTest, CurrentDirectoryIsTakenAtTheStart) {
  ASSERT_TRUE(tree_.MakeDirectory("DIR/Sub"));
  std::unique_ptr<HostDos> dos;
  {
    // The guard lives only in this block while dos outlives it, so what follows depends on what
    // the services noted when they were built.
    CurrentDirectoryGuard inSub(tree_.Path("DIR/Sub"));
    ASSERT_TRUE(inSub.Moved());
    dos = MakeServices("E=" + tree_.Root());
    ASSERT_NE(dos, nullptr);
  }
  char buffer[256];
  ASSERT_EQ(dos->CurrentDirectory(0, buffer), kOk);
  EXPECT_STREQ(buffer, "DIR\\Sub");
  Handle handle = 0;
  ASSERT_EQ(dos->Create("NEW.TXT", 0, &handle), kOk);
  ASSERT_EQ(dos->Close(handle), kOk);
  EXPECT_EQ(HostSize("DIR/Sub/NEW.TXT"), 0);

  // rmdir refuses a directory that is not empty, so the file has to go first.
  ASSERT_EQ(unlink(tree_.Path("DIR/Sub/NEW.TXT").c_str()), 0);
  ASSERT_EQ(rmdir(tree_.Path("DIR/Sub").c_str()), 0);
  EXPECT_EQ(dos->Create("NEW.TXT", 0, &handle), kPathNotFound);
  // Looks in the root of E:, where the file must not have ended up.
  EXPECT_EQ(HostSize("NEW.TXT"), -1);
}

// getcwd reports the resolved directory; a drive mapped through a
// symbolic link must still hold it.
TEST_F(HostDosTest, DriveMappedThroughALinkHoldsTheCurrentDirectory) {
  ASSERT_TRUE(tree_.MakeDirectory("DIR/Sub"));
  ASSERT_EQ(symlink(tree_.Path("DIR").c_str(), tree_.Path("LINK").c_str()), 0);
  CurrentDirectoryGuard inSub(tree_.Path("LINK/Sub"));
  ASSERT_TRUE(inSub.Moved());
  // The mapping says LINK while getcwd says DIR/Sub. Compared as plain text the two do not match,
  // and the directory would be placed on the host root, C:, instead of F:.
  std::unique_ptr<HostDos> dos = MakeServices("F=" + tree_.Path("LINK"));
  ASSERT_NE(dos, nullptr);
  EXPECT_EQ(dos->CurrentDrive(), 5);
  char buffer[256];
  ASSERT_EQ(dos->CurrentDirectory(0, buffer), kOk);
  EXPECT_STREQ(buffer, "Sub");
}

TEST_F(HostDosTest, OutsideEveryMappedDriveTheHostRootTakesAFreeLetter) {
  ASSERT_TRUE(tree_.MakeDirectory("DIR/Sub"));
  CurrentDirectoryGuard inTree(tree_.Root());
  ASSERT_TRUE(inTree.Moved());
  // C: and D: are both taken, D: even though its directory does not exist, so the host root moves
  // on to E:, number 4.
  std::unique_ptr<HostDos> dos = MakeServices("C=" + tree_.Path("DIR") + ";D=/nonexistent");
  ASSERT_NE(dos, nullptr);
  EXPECT_EQ(dos->CurrentDrive(), 4);
  char buffer[256];
  ASSERT_EQ(dos->CurrentDirectory(0, buffer), kOk);
  // Drops the leading slash, since the DOS form has no leading backslash.
  std::string expected = tree_.Root().substr(1);
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(std::string(buffer), expected);
  uint16_t attributes = 0;
  // A name without a drive is looked up in the current directory, here the tree itself on E:, and
  // finds DATA.BIN without regard to case.
  EXPECT_EQ(dos->GetAttributes("data.bin", &attributes), kOk);
  EXPECT_EQ(dos->GetAttributes("C:\\SUB", &attributes), kOk);
  EXPECT_EQ(attributes, kDirectory);
}

TEST_F(HostDosTest, EnvironmentCutToCapacityAndPathInDosForm) {
  std::unique_ptr<HostDos> dos = MakeServices("C=" + tree_.Root());
  ASSERT_NE(dos, nullptr);
  const char* savedPath = getenv("PATH");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = savedPath == nullptr ? "" : savedPath;
  // The tree is C:, so its DIR becomes C:\DIR; the empty entry becomes "."; /usr/bin lies outside
  // and goes to the host root on D:.
  ASSERT_EQ(setenv("PATH", (tree_.Path("DIR") + "::/usr/bin").c_str(), 1), 0);
  ASSERT_EQ(setenv("DOS_TEST_VALUE", "C:\\TG", 1), 0);
  char buffer[64];
  uint16_t length = dos->GetEnvironment("PATH", buffer, sizeof buffer);
  std::string path(buffer, length);
  // With room for 3 characters, "C:\TG" is cut to "C:\". The returned length tells how much is
  // there, so the text is built from it and not from a terminating zero.
  length = dos->GetEnvironment("DOS_TEST_VALUE", buffer, 3);
  std::string cut(buffer, length);
  uint16_t unset = dos->GetEnvironment("DOS_TEST_UNSET", buffer, sizeof buffer);
  // The results are already held in strings, so the environment is put back before any of them is
  // compared.
  setenv("PATH", saved.c_str(), 1);
  unsetenv("DOS_TEST_VALUE");
  EXPECT_EQ(path, "C:\\DIR;.;D:\\usr\\bin");
  EXPECT_EQ(cut, "C:\\");
  EXPECT_EQ(unset, 0);
}

struct TailCase {
  std::vector<std::string> arguments;
  std::vector<std::string> words;
};

TEST(CommandTailTest, SplitsAtBlanksAndTabsWithoutQuoting) {
  // Quotes are ordinary characters here, so "two words" passed as one host argument becomes two
  // words. Only an argument that starts with "--" stays whole: "x --verbose" is split because the
  // dashes come later, and "/X:a b" because it has none.
  const TailCase kCases[] = {
      {{}, {}},
      {{"OUT.TXT", "/A"}, {"OUT.TXT", "/A"}},
      {{"two words", "\"quoted tail\""}, {"two", "words", "\"quoted", "tail\""}},
      {{"", "  a\t\tb  ", "\t"}, {"a", "b"}},
      // A long option is a word of its own, its blanks kept.
      {{"--output=/srv/my lists/a.lst", "/X:a b"}, {"--output=/srv/my lists/a.lst", "/X:a", "b"}},
      {{" --explain", "x --verbose"}, {"--explain", "x", "--verbose"}},
  };
  for (const TailCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(SplitCommandTail(c.arguments), c.words);
  }
}

TEST(CommandTailTest, ArgumentsNumberedFromOneAndCut) {
  HostDos dos(DriveMap(), {"OUT.TXT /X:skip.lst"});
  ASSERT_EQ(dos.ArgumentCount(), 2);
  char buffer[8];
  uint16_t length = dos.Argument(2, buffer, 4);
  // "/X:skip.lst" cut to the 4 characters asked for.
  EXPECT_EQ(std::string(buffer, length), "/X:s");
  length = dos.Argument(1, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, length), "OUT.TXT");
  // 0 and a number past the last word give an empty result, not an error.
  EXPECT_EQ(dos.Argument(0, buffer, sizeof buffer), 0);
  EXPECT_EQ(dos.Argument(3, buffer, sizeof buffer), 0);
}

TEST(HostDosProcessTest, SharingMemoryAndBreak) {
  HostDos dos(DriveMap(), {});
  // 0xFF is how DOS answers that SHARE is installed, which lets a program use the sharing modes.
  EXPECT_EQ(dos.ShareInstallCheck(), 0xFF);

  uint32_t granted = 0;
  uint8_t* block = dos.AllocateMemory(107536, &granted).address;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(granted, 107536u);
  // Touches the first and the last byte, so a block shorter than granted is likely to be noticed,
  // above all under a memory checker.
  block[0] = 1;
  block[granted - 1] = 2;
  // With the first block handed out, even 16 bytes are refused, and granted must go from 107536 to
  // 0.
  EXPECT_EQ(dos.AllocateMemory(16, &granted).address, nullptr);
  EXPECT_EQ(granted, 0u);

  EXPECT_FALSE(dos.TakeBreak());
  // raise returns only after the handler has run, so the break can be asked for at once. Building
  // the services must have set a handler, or the signal would end the test program.
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_TRUE(dos.TakeBreak());
  // Asking takes the break away, so one signal is reported once.
  EXPECT_FALSE(dos.TakeBreak());
}

// Sets DOSDRIVES for one test and puts the old value back.
class DosDrivesGuard {
 public:
  explicit DosDrivesGuard(const std::string& value) {
    const char* saved = getenv("DOSDRIVES");
    hadValue_ = saved != nullptr;
    // Copied before the setenv below, which may invalidate the pointer.
    if (hadValue_) saved_ = saved;
    setenv("DOSDRIVES", value.c_str(), 1);
  }
  // A variable that was not set is removed again and not left empty, since a program can tell the
  // two apart.
  ~DosDrivesGuard() {
    if (hadValue_) {
      setenv("DOSDRIVES", saved_.c_str(), 1);
    } else {
      unsetenv("DOSDRIVES");
    }
  }
  // A copy would restore the variable a second time, possibly over a value set later.
  DosDrivesGuard(const DosDrivesGuard&) = delete;
  DosDrivesGuard& operator=(const DosDrivesGuard&) = delete;

 private:
  bool hadValue_ = false;
  std::string saved_;
};

struct StartCase {
  std::string drives;
  std::string directory;  // where the program starts; empty: the tree
  // Decides whether argc counts the word: 2 with it, 1 for the program name alone.
  bool withWord;
  std::string said;  // empty: the services start
};

// DOSDRIVES is checked whole, and a run with a command word must know its
// current directory; the usage screen (no word) needs neither drive nor
// directory to be found.
TEST(MakeHostDosTest, RefusesAMapOrCurrentDirectoryItCannotUse) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeDirectory("bbs"));
  ASSERT_TRUE(tree.MakeDirectory("gone"));
  std::string bbs = tree.Path("bbs");
  // All 24 letters lead to bbs and none is left for the host root, so the tree's own directory is
  // on no drive. Started in bbs, the same map is fine.
  std::string everyLetter = "C=" + bbs;
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    everyLetter += std::string(";") + letter + "=" + bbs;
  const StartCase kCases[] = {
      {"c=" + bbs + ";", "", true, ""},
      {"C=" + bbs + ";X", "", true, "\"X\""},
      {"C=" + bbs + ";D=" + tree.Path("none"), "", true, "\"D=" + tree.Path("none") + "\""},
      {"C=" + bbs + ";D=" + tree.Path("none"), "", false, "does not exist"},
      {"C=" + bbs, "gone", true, "the current directory cannot be found"},
      {"C=" + bbs, "gone", false, ""},
      {everyLetter, "", true, "the current directory \"" + tree.Root() + "\" lies on no drive"},
      {everyLetter, "bbs", true, ""},
      {everyLetter, "", false, ""},
  };
  for (const StartCase& c : kCases) {
    SCOPED_TRACE(c.drives + " in " + c.directory);
    if (c.directory == "gone") {
      // Two rows remove this directory. The first finds the one made above, so EEXIST is accepted;
      // the second has to make it again.
      ASSERT_TRUE(tree.MakeDirectory("gone") || errno == EEXIST);
    }
    CurrentDirectoryGuard inDirectory(tree.Path(c.directory));
    ASSERT_TRUE(inDirectory.Moved());
    if (c.directory == "gone") {
      // Removed only after the process has moved into it, so from here on the system can no longer
      // name the current directory.
      ASSERT_EQ(rmdir(tree.Path("gone").c_str()), 0);
    }
    // Has to be in place before MakeHostDos is called, which reads the variable.
    DosDrivesGuard drives(c.drives);
    char program[] = "arwalk";
    char word[] = "OUT.TXT";
    char* argv[] = {program, word, nullptr};
    std::string error;
    // With a count of 1 the word is still in argv but beyond the count, so it must not be taken as
    // an argument.
    std::unique_ptr<HostDos> services = MakeHostDos(c.withWord ? 2 : 1, argv, &error);
    if (c.said.empty()) {
      ASSERT_NE(services, nullptr) << error;
      // The program's own name is not counted.
      EXPECT_EQ(services->ArgumentCount(), c.withWord ? 1 : 0);
    } else {
      EXPECT_EQ(services, nullptr);
      EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace dos
