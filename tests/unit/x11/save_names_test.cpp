/*
 * Checks filterSuffix, which takes a save suffix from a file dialog's filter text, and
 * nameIsTaken, which tells whether a path already names a directory entry of any kind.
 */
#include "platform/x11/save_names.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(FilterSuffix, TheFirstSingleExtensionInTheLastParentheses) {
  // A pattern with wildcards or brackets beyond the dot gives no suffix, as does text without a
  // closed group.
  const struct { const char* filter; const char* suffix; } rows[] = {
      {"BMP文件(*.bmp)", "bmp"},
      {"PNG文件(*.png)", "png"},
      {"Images (*.jpg *.png)", "jpg"},
      {"Images (*.jpeg;*.jpg)", "jpeg"},
      {"Archive (v2) (*.tar.gz)", "tar.gz"},
      {"所有文件(*)", ""},
      {"All (*.*)", ""},
      {"Pictures (*.[pP][nN][gG])", ""},
      {"no parentheses *.png", ""},
      {"unclosed (*.png", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(filterSuffix(r.filter), r.suffix) << r.filter;
}

TEST(NameIsTaken, AnyEntryOfThatNameALinkToNowhereIncluded) {
  std::string pattern = "/tmp/orvex-names-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const std::string dir = pattern;
  std::ofstream(dir + "/file") << "x";
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("file", (dir + "/to-file").c_str()), 0);
  // A link to a missing file still counts, so the name is checked as an entry, not by what it
  // leads to.
  ASSERT_EQ(symlink("gone.png", (dir + "/dangling").c_str()), 0);
  const struct { const char* name; bool taken; } rows[] = {
      {"file", true}, {"folder", true}, {"to-file", true}, {"dangling", true},
      {"free.png", false}, {"file/under", false},
  };
  for (const auto& r : rows) EXPECT_EQ(nameIsTaken(dir + "/" + r.name), r.taken) << r.name;
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
