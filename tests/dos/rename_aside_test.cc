// The replace by rename of the DOS build, over the fake DOS with a rename
// that refuses a taken name as int 21h/56h does: whatever step fails, one
// of the two files stands under the list's name, and a finished replace
// leaves the new file with the old one's attributes and nothing aside.
#include "dos/rename_aside.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake_dos/fake_dos.h"

namespace dos {
namespace {

constexpr char kNew[] = "C:\\LISTS\\AREAS.$$$";
constexpr char kList[] = "C:\\LISTS\\AREAS.LST";
constexpr char kAside[] = "C:\\LISTS\\AREAS.$O0";

// DOS's calls over the fake, the n-th rename failing when asked.
class FakeSteps : public RenameSteps {
 public:
  explicit FakeSteps(FakeDos& dos) : dos_(dos) {}
  void FailRename(int nth, uint16_t status) {
    failRename_ = nth;
    failStatus_ = status;
  }
  const std::vector<std::string>& Renames() const { return renames_; }

  uint16_t RenameFree(const char* from, const char* to) override {
    renames_.push_back(std::string(from) + " > " + to);
    if (static_cast<int>(renames_.size()) == failRename_) return failStatus_;
    if (dos_.HasFile(to)) return kAccessDenied;
    return dos_.Rename(from, to);
  }
  uint16_t ReadAttributes(const char* name, uint16_t* attributes) override {
    return dos_.GetAttributes(name, attributes);
  }
  uint16_t WriteAttributes(const char* name, uint16_t attributes) override {
    const std::string bytes = dos_.FileBytes(name);
    if (!dos_.HasFile(name)) return kFileNotFound;
    dos_.AddFile(name, bytes, attributes);
    return kOk;
  }
  uint16_t DeleteFile(const char* name) override { return dos_.Delete(name); }

 private:
  FakeDos& dos_;
  std::vector<std::string> renames_;
  int failRename_ = 0;
  uint16_t failStatus_ = kOk;
};

class RenameAsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos_.AddDirectory("C:\\LISTS");
    dos_.AddFile(kNew, "NEW");
  }
  FakeDos dos_;
  FakeSteps steps_{dos_};
};

TEST_F(RenameAsideTest, ANameThatIsFreeIsRenamedOnce) {
  EXPECT_EQ(RenameOverAside(steps_, kNew, kList), kOk);
  EXPECT_EQ(dos_.FileBytes(kList), "NEW");
  EXPECT_EQ(dos_.FileNames(), std::vector<std::string>{kList});
  EXPECT_EQ(steps_.Renames().size(), 1u);
}

TEST_F(RenameAsideTest, TheOldFileGoesAsideAndAwayAndLendsItsAttributes) {
  dos_.AddFile(kList, "OLD", kArchive | kHidden | kReadOnly);
  EXPECT_EQ(RenameOverAside(steps_, kNew, kList), kOk);
  EXPECT_EQ(dos_.FileBytes(kList), "NEW");
  uint16_t attributes = 0;
  ASSERT_EQ(dos_.GetAttributes(kList, &attributes), kOk);
  EXPECT_EQ(attributes, kArchive | kHidden | kReadOnly);
  EXPECT_EQ(dos_.FileNames(), std::vector<std::string>{kList});
  EXPECT_EQ(steps_.Renames(), (std::vector<std::string>{
                                  std::string(kNew) + " > " + kList,
                                  std::string(kList) + " > " + kAside,
                                  std::string(kNew) + " > " + kList,
                              }));
}

TEST_F(RenameAsideTest, AnAsideNameThatIsTakenIsPassedOver) {
  dos_.AddFile(kList, "OLD");
  dos_.AddFile(kAside, "SOMEONE ELSE'S");
  EXPECT_EQ(RenameOverAside(steps_, kNew, kList), kOk);
  EXPECT_EQ(dos_.FileBytes(kList), "NEW");
  EXPECT_EQ(dos_.FileBytes(kAside), "SOMEONE ELSE'S");
  EXPECT_FALSE(dos_.HasFile("C:\\LISTS\\AREAS.$O1"));
}

// Rename 1 finds the name taken, 2 moves the old file aside, 3 puts the
// new one in place.
TEST_F(RenameAsideTest, AFailedStepLeavesOneOfTheTwoInPlace) {
  const struct {
    const char* name;
    int failing;
    std::string list;
    bool newLeft;
  } cases[] = {
      {"the old file will not move", 2, "OLD", true},
      {"the new file will not move", 3, "OLD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos_ = FakeDos();
    SetUp();
    dos_.AddFile(kList, "OLD");
    FakeSteps steps(dos_);
    steps.FailRename(c.failing, kWriteFault);
    EXPECT_EQ(RenameOverAside(steps, kNew, kList), kWriteFault);
    EXPECT_EQ(dos_.FileBytes(kList), c.list);
    EXPECT_EQ(dos_.HasFile(kNew), c.newLeft);
    EXPECT_FALSE(dos_.HasFile(kAside));
  }
}

TEST_F(RenameAsideTest, ADirectoryUnderTheNameIsNotTouched) {
  dos_.AddDirectory(kList);
  EXPECT_EQ(RenameOverAside(steps_, kNew, kList), kAccessDenied);
  EXPECT_TRUE(dos_.HasFile(kNew));
  EXPECT_EQ(steps_.Renames().size(), 1u);
}

}  // namespace
}  // namespace dos
