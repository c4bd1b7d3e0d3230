// Whether a stored directory is there, as the DOS build finds it with
// DOS's own calls (attributes, and a root's drive), over the fake DOS.
#include <gtest/gtest.h>

#include "tests/fake_dos/fake_dos.h"

namespace dos {
namespace {

struct DirectoryCase {
  const char* name;
  bool exists;
};

TEST(DirectoryExists, ByAttributesOrTheRootsDrive) {
  FakeDos dos;
  dos.AddDirectory("C:\\FILES");
  dos.AddDirectory("C:\\FILES\\UTILS");
  dos.AddFile("C:\\FILES\\README.TXT", "text");
  dos.SetCurrentDirectory('C', "");
  const DirectoryCase cases[] = {
      {"C:\\FILES\\UTILS\\", true},  {"C:\\FILES\\UTILS", true},   {"c:\\files\\utils\\", true},
      {"C:/FILES/UTILS/", true},     {"FILES\\UTILS\\", true},     {"C:\\FILES\\GONE\\", false},
      {"C:\\GONE\\UTILS\\", false},  {"C:\\FILES\\README.TXT", false},
      {"C:\\", true},                {"\\", true},                 {"C:", true},
      {"", false},                   {"1:\\", false},
  };
  for (const DirectoryCase& c : cases) {
    EXPECT_EQ(dos.DirectoryExists(c.name), c.exists) << c.name;
  }
}

}  // namespace
}  // namespace dos
