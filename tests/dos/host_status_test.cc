// The one translation of host errors into DOS statuses: the same errno
// means different things on a name and on a handle.
#include "dos/host/host_status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/dos_services.h"
#include "tests/dos/temp_tree.h"

namespace dos {
namespace {

struct StatusCase {
  const char* what;
  int error;
  HostRequest request;
  uint16_t status;
};

TEST(HostStatusTest, EachErrorOfEachRequest) {
  const StatusCase kCases[] = {
      // A handle's faults are told apart; everything else is "access denied".
      {"EIO on a read", EIO, HostRequest::kRead, kReadFault},
      {"EIO on a write", EIO, HostRequest::kWrite, kWriteFault},
      {"EIO on a set end", EIO, HostRequest::kSetEnd, kWriteFault},
      {"EIO on a name", EIO, HostRequest::kName, kAccessDenied},
      {"EBADF on a read", EBADF, HostRequest::kRead, kAccessDenied},
      {"ENOENT on a read", ENOENT, HostRequest::kRead, kAccessDenied},
      // Want of room ends a write short, which the caller counts, not an error.
      {"ENOSPC on a write", ENOSPC, HostRequest::kWrite, kOk},
      {"EDQUOT on a write", EDQUOT, HostRequest::kWrite, kOk},
      {"EFBIG on a write", EFBIG, HostRequest::kWrite, kOk},
      {"EPIPE on a write", EPIPE, HostRequest::kWrite, kOk},
      {"ENOSPC on a set end", ENOSPC, HostRequest::kSetEnd, kOk},
      {"EFBIG on a set end", EFBIG, HostRequest::kSetEnd, kOk},
      {"EDQUOT on a set end", EDQUOT, HostRequest::kSetEnd, kAccessDenied},
      {"ENOSPC on a name", ENOSPC, HostRequest::kName, kAccessDenied},
      // What only an open or a rename can mean.
      {"ENXIO on an open (a FIFO without a reader)", ENXIO, HostRequest::kOpen, kGeneralFailure},
      {"EEXIST on an open", EEXIST, HostRequest::kOpen, kFileExists},
      {"EEXIST on a rename", EEXIST, HostRequest::kRename, kAccessDenied},
      {"EXDEV on a rename", EXDEV, HostRequest::kRename, kNotSameDevice},
      {"EXDEV on an open", EXDEV, HostRequest::kOpen, kAccessDenied},
      // The name's own errors, whichever call met them.
      {"ENOTDIR on an open", ENOTDIR, HostRequest::kOpen, kPathNotFound},
      {"ENAMETOOLONG on a name", ENAMETOOLONG, HostRequest::kName, kPathNotFound},
      {"ELOOP on a rename", ELOOP, HostRequest::kRename, kPathNotFound},
      {"EMFILE on an open", EMFILE, HostRequest::kOpen, kTooManyOpenFiles},
      {"ENFILE on an open", ENFILE, HostRequest::kOpen, kTooManyOpenFiles},
      {"EACCES on a name", EACCES, HostRequest::kName, kAccessDenied},
      {"EROFS on an open", EROFS, HostRequest::kOpen, kAccessDenied},
  };
  for (const StatusCase& c : kCases) {
    EXPECT_EQ(StatusOfHostError(c.error, c.request, "/"), c.status) << c.what;
  }
}

// DOS tells a missing file (2) from a missing directory (3): the host's
// ENOENT is the first when the directory of the name is there.
TEST(HostStatusTest, AMissingNameIsAFileOrAPathByItsDirectory) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeDirectory("DIR"));
  for (HostRequest request : {HostRequest::kName, HostRequest::kOpen, HostRequest::kRename}) {
    EXPECT_EQ(StatusOfHostError(ENOENT, request, tree.Path("DIR/GONE.TXT")), kFileNotFound);
    EXPECT_EQ(StatusOfHostError(ENOENT, request, tree.Path("NODIR/GONE.TXT")), kPathNotFound);
  }
}

}  // namespace
}  // namespace dos
