// Which outputs of a run are converted one after another, on one thread.

#include "cli/output_groups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace asg::cli {
namespace {

namespace fs = std::filesystem;

class OutputGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    // A random number in the folder name gives each test its own folder, so runs never see each
    // other's files.
    root_ = fs::temp_directory_path() / ("asg_groups_" + std::to_string(seed()));
    fs::create_directories(root_ / "out" / "real");
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload of remove_all reports a failure into `ignored` instead of throwing,
    // so a leftover folder cannot fail the test.
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_F(OutputGroupsTest, OutputsThatMayMeetAreGroupedOthersAreNot) {
  const fs::path out = root_ / "out";
#ifndef _WIN32
  fs::create_directory_symlink(out / "real", out / "link");
#endif
  // Each case holds exactly two outputs, so the result has two group numbers.
  const struct {
    const char* label;
    std::vector<fs::path> outputs;
    bool together;
  } cases[] = {
      {"the same path", {out / "a.bmp", out / "a.bmp"}, true},
      {"the same path through ..", {out / "a.bmp", out / "real" / ".." / "a.bmp"}, true},
      {"names that differ in case only", {out / "Units.bmp", out / "units.BMP"}, true},
      {"a file and a folder on the way to another", {out / "k.bmp", out / "k.bmp" / "sub" / "a.bmp"}, true},
      {"the same in a folder not made yet", {out / "new" / "x.bmp", out / "new" / "X.bmp"}, true},
#ifndef _WIN32
      {"one folder reached through a link", {out / "real" / "x.bmp", out / "link" / "x.bmp"}, true},
#endif
      {"different names", {out / "a.bmp", out / "b.bmp"}, false},
      {"one name in different folders", {out / "real" / "x.bmp", out / "new" / "x.bmp"}, false},
      {"a folder named like a file's name without its end", {out / "k", out / "k.bmp" / "a.bmp"}, false},
  };
  for (const auto& c : cases) {
    const std::vector<size_t> groups = SameOutputGroups(c.outputs);
    // The first output always opens group 0; the second gets 0 if it meets the first, otherwise 1,
    // so the wanted result is {0, 0} or {0, 1}.
    const std::vector<size_t> want = {0, c.together ? 0u : 1u};
    // The message names what was found, which is the opposite of `together`.
    EXPECT_EQ(groups, want) << c.label << ": have " << (c.together ? "apart" : "together");
  }
}

// Meetings chain: a file, a folder of that name with a file in it, and that
// file again by another spelling all go together; an unrelated output stays
// apart.
TEST_F(OutputGroupsTest, GroupsJoinThroughEveryMeeting) {
  const fs::path out = root_ / "out";
  const std::vector<size_t> groups =
      SameOutputGroups({out / "k.bmp", out / "other.bmp", out / "k.bmp" / "a.bmp", out / "K.BMP" / "A.bmp"});
  EXPECT_EQ(groups, (std::vector<size_t>{0, 1, 0, 0})) << "groups are numbered in the order of their first output";
}

}  // namespace
}  // namespace asg::cli
