#include "cli/source_tree.h"

#include <algorithm>
#include <system_error>

namespace asg::cli {
namespace {

namespace fs = std::filesystem;

bool EndsInXbm(const fs::path& name) {
  const auto& text = name.native();
  if (text.size() < 4) return false;
  const auto lower = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const char want[] = ".xbm";
  for (size_t i = 0; i < 4; ++i) {
    if (lower(text[text.size() - 4 + i]) != want[i]) return false;
  }
  return true;
}

void Collect(const fs::path& folder, const fs::path& relative, std::vector<TreeEntry>& entries) {
  std::error_code ec;
  std::vector<fs::path> files, folders;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code typeError;
    if (entry.is_directory(typeError)) {
      // A link to a folder is not followed.
      if (!entry.is_symlink(typeError)) folders.push_back(entry.path());
    } else if (EndsInXbm(entry.path().filename())) {
      files.push_back(entry.path());
    }
  }
  if (ec) {
    entries.push_back({folder, relative, "cannot be read: " + ec.message()});
    return;
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (fs::path& file : files) entries.push_back({std::move(file), relative, {}});
  for (const fs::path& sub : folders) Collect(sub, relative / sub.filename(), entries);
}

}  // namespace

std::vector<TreeEntry> XbmFilesUnder(const fs::path& top) {
  std::vector<TreeEntry> entries;
  Collect(top, {}, entries);
  return entries;
}

}  // namespace asg::cli
