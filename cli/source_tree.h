#pragma once
// The XBM files of folder trees, for converting whole game folders at once.

#include <filesystem>
#include <string>
#include <vector>

namespace asg::cli {

struct TreeEntry {
  std::filesystem::path file;      // an XBM file, or a folder that could not be read
  std::filesystem::path relative;  // its folder below the tree's top, empty at the top
  std::string unreadable;          // why the folder `file` could not be read; empty for a file
};

// Every file under `top` whose name ends in ".xbm" in any case, folder by
// folder in name order (a folder's files before its subfolders), and every
// folder that could not be read, in its place. Symbolic links to folders are
// not followed, so a tree with a link loop ends; links to files are taken.
std::vector<TreeEntry> XbmFilesUnder(const std::filesystem::path& top);

}  // namespace asg::cli
