/*
 * Table-driven tests pin down how a file name becomes an export name. DefaultSaveName keeps the
 * text before the first dot. BatchOutputName keeps the name through its first dot, then adds an
 * extension: bmp unless another is given. FolderPart keeps everything through the last backslash
 * or colon.
 */
#include "conversion/export_names.h"

#include <gtest/gtest.h>

#include <string>

namespace asg {
namespace {

// One table row: the argument and the exact string the function under test must return.
struct NameCase {
  const char* input;
  const char* want;
};

// A dotless name, or one starting with a dot, gives an empty name; bytes are kept raw, with no
// case folding.
TEST(ExportNames, DefaultSaveNameIsTextBeforeFirstDot) {
  const NameCase cases[] = {
      {"sprite.xbm", "sprite"},
      {"a.b.xbm", "a"},
      {"SPRITE.XBM", "SPRITE"},
      {"noext", ""},
      {".hidden.xbm", ""},
      {"trailing.", "trailing"},
      {"", ""},
      {"\xCC\xE5\xF7.xbm", "\xCC\xE5\xF7"},  // Windows-1251 bytes pass through untouched
  };
  for (const NameCase& c : cases) {
    const std::string have = DefaultSaveName(c.input);
    // The message quotes input, result and expectation, since inside the loop a failure would not
    // otherwise say which row broke.
    EXPECT_EQ(have, c.want) << "DefaultSaveName(\"" << c.input << "\"): have \"" << have
                            << "\", want \"" << c.want << "\"";
  }
}

// Everything after the first dot is dropped, so "x.1.xbm" and "x.2.xbm" both become "x.bmp"; the
// stem keeps its case while the added extension is lower case.
TEST(ExportNames, BatchOutputNameKeepsNameAndFirstDotThenBmp) {
  const NameCase cases[] = {
      {"sprite.xbm", "sprite.bmp"},
      {"SPRITE.XBM", "SPRITE.bmp"},
      {"a.b.xbm", "a.bmp"},
      {"x.1.xbm", "x.bmp"},
      {"x.2.xbm", "x.bmp"},
      {"noext", "noext.bmp"},  // a dotless name keeps its text instead of becoming just "bmp"
      {"trailing.", "trailing.bmp"},
      {".hidden.xbm", ".bmp"},
      {"\xCC\xE5\xF7.xbm", "\xCC\xE5\xF7.bmp"},
  };
  for (const NameCase& c : cases) {
    const std::string have = BatchOutputName(c.input);
    EXPECT_EQ(have, c.want) << "BatchOutputName(\"" << c.input << "\"): have \"" << have
                            << "\", want \"" << c.want << "\"";
  }
}

// The second argument replaces bmp and is appended after the dot as given.
TEST(ExportNames, BatchOutputNameTakesAnotherExtension) {
  const NameCase cases[] = {
      {"SPRITE.XBM", "SPRITE.png"},
      {"a.b.xbm", "a.png"},
      {"noext", "noext.png"},
  };
  for (const NameCase& c : cases) {
    const std::string have = BatchOutputName(c.input, "png");
    EXPECT_EQ(have, c.want) << "BatchOutputName(\"" << c.input << "\", \"png\"): have \"" << have << "\", want \""
                            << c.want << "\"";
  }
}

// Whichever separator comes last ends the folder, so a drive-relative "C:a.bmp" keeps "C:", and a
// name with no separator gives an empty folder.
TEST(ExportNames, FolderPartEndsAtLastBackslashOrColon) {
  const NameCase cases[] = {
      {"D:\\pics\\a.bmp", "D:\\pics\\"},
      {"C:a.bmp", "C:"},
      {"C:\\a.bmp", "C:\\"},
      {"\\\\server\\share\\x.bmp", "\\\\server\\share\\"},
      {"D:\\pics\\sub:odd", "D:\\pics\\sub:"},  // ":" after the last "\" wins
      {"a.bmp", ""},
      {"", ""},
  };
  for (const NameCase& c : cases) {
    const std::string have = FolderPart(c.input);
    EXPECT_EQ(have, c.want) << "FolderPart(\"" << c.input << "\"): have \"" << have
                            << "\", want \"" << c.want << "\"";
  }
}

}  // namespace
}  // namespace asg
