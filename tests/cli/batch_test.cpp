// Batches of the real xbm2bmp program: on several threads, over folder trees,
// and as PNG files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "run_process.h"
#include "tests/conversion/xbm_test_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace asg {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PlainXbm;

// Every file below `folder`, by its path below it, with its bytes.
std::map<std::string, Bytes> FilesBelow(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).generic_string()] = test::GetFile(entry.path());
    }
  }
  return files;
}

std::string Names(const std::map<std::string, Bytes>& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += " " + name;
  return text;
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("asg_batch_" + std::to_string(seed()));
    for (const char* dir : {"in", "scratch"}) fs::create_directories(root_ / dir);
  }
  void TearDown() override {
    std::error_code ignored;
#ifndef _WIN32
    fs::permissions(root_ / "in" / "tree" / "locked", fs::perms::owner_all, ignored);
#endif
    fs::remove_all(root_, ignored);
  }

  fs::path In(const std::string& name) const { return root_ / "in" / name; }
  void Put(const std::string& name, const Bytes& bytes) const {
    fs::create_directories(In(name).parent_path());
    test::PutFile(In(name), bytes);
  }
  test::ProcessResult Run(const std::vector<fs::path>& args) const {
    return test::RunProcess(test::Xbm2BmpProgram(), args, root_ / "scratch");
  }
  // A fresh output folder.
  fs::path Out(const std::string& name) const {
    const fs::path folder = root_ / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }

  fs::path root_;
};

// Whatever the number of threads, a batch leaves the same files with the same
// bytes, prints the same messages in the same order and ends with the same
// status as on one thread: among inputs with one output name the later one
// wins, also when an even later one fails and so writes nothing.
TEST_F(BatchTest, ManyThreadsDoWhatOneThreadDoes) {
  std::mt19937 random(3);
  std::vector<fs::path> inputs;
  for (int i = 0; i < 40; ++i) {
    const int32_t width = 1 + static_cast<int32_t>(random() % 300), height = 1 + static_cast<int32_t>(random() % 40);
    const std::string name = "s" + std::to_string(i).append(".xbm");
    Bytes file = i % 2 ? test::PatternSkipRunXbm(width, height, 1 + random() % 30) : test::PatternXbm(width, height);
    if (i % 7 == 3) file.resize(file.size() - 1);  // damaged: its last row ends early
    Put(name, file);
    inputs.push_back(In(name));
    if (i % 10 == 5) {  // inputs that share an output name, the last of them damaged
      for (const char* shared : {"x.1.xbm", "x.2.xbm"}) {
        Put(shared, test::PatternXbm(width + (shared[2] - '0'), 2));
        inputs.push_back(In(shared));
      }
      Bytes damaged = test::PatternXbm(5, 5);
      damaged.resize(70);
      Put("x.3.xbm", damaged);
      inputs.push_back(In("x.3.xbm"));
    }
  }
  Put("empty.xbm", PlainXbm(0, 4, {}));
  inputs.push_back(In("empty.xbm"));
  inputs.push_back(In("missing.xbm"));

  for (const char* format : {"--fsync", "--png"}) {  // --fsync: an option that changes nothing of the bytes
    SCOPED_TRACE(format);
    std::vector<fs::path> serialArgs = {format, "-j", "1", "-d", Out("serial")};
    serialArgs.insert(serialArgs.end(), inputs.begin(), inputs.end());
    const test::ProcessResult serial = Run(serialArgs);
    ASSERT_EQ(serial.exitCode, 1) << serial.err;
    const auto want = FilesBelow(root_ / "serial");
    ASSERT_GT(want.size(), 20u) << Names(want);
    for (const char* threads : {"2", "5", "64"}) {
      SCOPED_TRACE(std::string("-j ") + threads);
      std::vector<fs::path> args = {format, "-j", threads, "-d", Out("parallel")};
      args.insert(args.end(), inputs.begin(), inputs.end());
      const test::ProcessResult have = Run(args);
      EXPECT_EQ(have.exitCode, serial.exitCode);
      // The messages name the folders they were given, which differ.
      std::string err = have.err, wantErr = serial.err;
      for (std::string* text : {&err, &wantErr}) {
        for (const std::string& folder : {(root_ / "parallel").string(), (root_ / "serial").string()}) {
          for (size_t at; (at = text->find(folder)) != std::string::npos;) text->replace(at, folder.size(), "OUT");
        }
      }
      EXPECT_EQ(err, wantErr);
      const auto files = FilesBelow(root_ / "parallel");
      EXPECT_EQ(Names(files), Names(want));
      EXPECT_TRUE(files == want) << "the same names with different bytes";
    }
  }
}

TEST_F(BatchTest, PngBatchNamesOutputsByTheBatchRuleWithPng) {
  Put("SPRITE.XBM", PlainXbm(1, 1, {0xF800}));
  Put("a.b.xbm", PlainXbm(1, 1, {0x001F}));
  Put("noext", PlainXbm(1, 1, {0x07E0}));
  const fs::path out = Out("out");
  const test::ProcessResult have = Run({"--png", "-d", out, In("SPRITE.XBM"), In("a.b.xbm"), In("noext")});
  ASSERT_EQ(have.exitCode, 0) << have.err;
  const auto files = FilesBelow(out);
  EXPECT_EQ(Names(files), " SPRITE.png a.png noext.png");
  for (const auto& [name, bytes] : files) {
    ASSERT_GE(bytes.size(), 8u) << name;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) << name;
  }
}

// A damaged input writes no PNG and leaves an existing one as it was, and no
// temporary file stays behind.
TEST_F(BatchTest, DamagedInputWritesNoPng) {
  Bytes damaged = test::PatternSkipRunXbm(64, 48, 9);
  damaged.resize(damaged.size() - 3);
  Put("bad.xbm", damaged);
  const fs::path out = Out("out");
  test::PutFile(out / "bad.png", {'o', 'l', 'd'});
  const test::ProcessResult have = Run({"--png", In("bad.xbm"), out / "bad.png"});
  EXPECT_EQ(have.exitCode, 1);
  EXPECT_NE(have.err.find("bad.xbm: ends in the row data"), std::string::npos) << have.err;
  const auto files = FilesBelow(out);
  EXPECT_EQ(Names(files), " bad.png");
  EXPECT_EQ(files.at("bad.png"), (Bytes{'o', 'l', 'd'}));
}

// -r: every *.xbm below a folder, in any case, into the same folders below
// the output folder, which are made as needed; other files are left out, and
// a plain file among the inputs goes to the top of the output folder.
TEST_F(BatchTest, TreesAreMirroredBelowTheOutputFolder) {
  const Bytes a = PlainXbm(1, 1, {0xF800}), b = PlainXbm(2, 1, {1, 2}), c = test::PatternSkipRunXbm(30, 4, 5);
  Put("tree/a.xbm", a);
  Put("tree/B.XBM", b);
  Put("tree/notes.txt", {'n'});
  Put("tree/sub/c.Xbm", c);
  Put("tree/sub/deeper/d.b.xbm", a);
  Put("tree/sub/deeper/plain", a);
  fs::create_directories(In("tree/empty"));
  Put("tree/broken/x.xbm", {'x'});
  Put("tree/nothing/z.xbm", PlainXbm(0, 5, {}));
  Put("loose.xbm", b);
  const fs::path out = root_ / "made" / "out";  // made by the run
  const test::ProcessResult have = Run({"-r", "-d", out, In("tree"), In("loose.xbm")});
  ASSERT_EQ(have.exitCode, 1) << have.err;
  EXPECT_NE(have.err.find("x.xbm: ends in the header"), std::string::npos) << have.err;
  EXPECT_NE(have.err.find("xbm2bmp: 5 converted, 1 failed, 1 skipped"), std::string::npos) << have.err;
  const auto files = FilesBelow(out);
  EXPECT_EQ(Names(files), " B.bmp a.bmp loose.bmp sub/c.bmp sub/deeper/d.bmp");
  EXPECT_EQ(files.at("sub/c.bmp"), test::DecodedBmp(c));
  EXPECT_EQ(files.at("B.bmp"), test::DecodedBmp(b));
  for (const char* unmade : {"empty", "broken", "nothing"}) {
    EXPECT_FALSE(fs::exists(out / unmade)) << unmade << ": a folder without outputs is made";
  }
}

// Whatever the threads, a file and a folder of the same name in a tree meet
// as on one thread: the file is written, the folder's files fail.
TEST_F(BatchTest, TreeWithAFolderNamedLikeAnOutputIsConvertedAsOnOneThread) {
  for (int i = 0; i < 12; ++i) {
    const std::string name = "k" + std::to_string(i);
    Put("tree/" + name + ".xbm", test::PatternXbm(300, 50));
    Put("tree/" + name + ".bmp/a.xbm", PlainXbm(1, 1, {0xF800}));
  }
  const test::ProcessResult serial = Run({"-j", "1", "-r", "-d", Out("out"), In("tree")});
  const auto want = FilesBelow(root_ / "out");
  ASSERT_EQ(want.size(), 12u) << Names(want);
  for (int run = 0; run < 3; ++run) {
    const test::ProcessResult have = Run({"-j", "4", "-r", "-d", Out("out"), In("tree")});
    EXPECT_EQ(have.err, serial.err);
    EXPECT_TRUE(FilesBelow(root_ / "out") == want) << "have" << Names(FilesBelow(root_ / "out"));
  }
}

#ifndef _WIN32
// A name with a line break or an escape in it stays on the one line of its message.
TEST_F(BatchTest, ControlCharactersOfNamesAreNotWrittenToTheTerminal) {
  const test::ProcessResult have = Run({"-d", Out("out"), In("line\nbreak\x1B[31m.xbm")});
  EXPECT_EQ(have.exitCode, 1);
  EXPECT_NE(have.err.find("line?break?[31m.xbm: cannot be opened"), std::string::npos) << have.err;
  EXPECT_EQ(std::count(have.err.begin(), have.err.end(), '\n'), 2) << have.err;
}

// Links to folders are not followed, so a link loop ends; links to files are
// taken. A folder that cannot be read is reported in its place, counts as
// failed, and the rest of the tree is converted.
TEST_F(BatchTest, TreesWithLinkLoopsAndUnreadableFolders) {
  const Bytes a = PlainXbm(1, 1, {0xF800});
  Put("tree/a.xbm", a);
  Put("tree/z/z.xbm", a);
  Put("elsewhere/e.xbm", a);
  Put("tree/locked/hidden.xbm", a);
  fs::create_directory_symlink(In("tree"), In("tree/z/loop"));
  fs::create_directory_symlink(In("elsewhere"), In("tree/linked"));
  fs::create_symlink(In("elsewhere/e.xbm"), In("tree/link.xbm"));
  fs::permissions(In("tree/locked"), fs::perms::none);
  const fs::path out = Out("out");
  // Folders closed to their owner are still open to root: run as nobody there.
  std::vector<fs::path> command = {test::Xbm2BmpProgram(), "-r", "-d", out, In("tree")};
  if (geteuid() == 0) {
    command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    command.insert(command.begin(), "/usr/bin/setpriv");
    fs::permissions(out, fs::perms::all);
    fs::permissions(root_ / "scratch", fs::perms::all);
  }
  const test::ProcessResult have =
      test::RunProcess(command.front(), {command.begin() + 1, command.end()}, root_ / "scratch");
  EXPECT_EQ(have.exitCode, 1) << have.err;
  EXPECT_NE(have.err.find("locked: cannot be read: Permission denied"), std::string::npos) << have.err;
  EXPECT_NE(have.err.find("xbm2bmp: 3 converted, 1 failed, 0 skipped"), std::string::npos) << have.err;
  EXPECT_EQ(Names(FilesBelow(out)), " a.bmp link.bmp z/z.bmp");
}
#endif

}  // namespace
}  // namespace asg
