#include "cli/source_tree.h"

#include <algorithm>
#include <system_error>

#include "conversion/file_io.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

// A symbolic link, or on Windows any reparse point (a junction too), which
// the file system functions of Windows builds would follow.
bool IsLink(const fs::directory_entry& entry) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(entry.path().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code ec;
  return entry.is_symlink(ec);
#endif
}

// `ancestors`: the folders from the top down to `folder`, by identity, so that
// a folder met again below itself (a mount of itself) ends the walk there.
void Collect(const fs::path& folder, const fs::path& relative, std::vector<FileIdentity>& ancestors,
             std::vector<TreeEntry>& entries) {
  std::error_code ec;
  std::vector<fs::path> files, folders;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code typeError;
    if (entry.is_directory(typeError)) {
      if (!IsLink(entry)) folders.push_back(entry.path());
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
  for (const fs::path& sub : folders) {
    const std::optional<FileIdentity> identity = IdentityOf(sub);
    if (identity && std::find(ancestors.begin(), ancestors.end(), *identity) != ancestors.end()) continue;
    if (identity) ancestors.push_back(*identity);
    Collect(sub, relative / sub.filename(), ancestors, entries);
    if (identity) ancestors.pop_back();
  }
}

}  // namespace

std::vector<TreeEntry> XbmFilesUnder(const fs::path& top) {
  std::vector<TreeEntry> entries;
  std::vector<FileIdentity> ancestors;
  if (const std::optional<FileIdentity> identity = IdentityOf(top)) ancestors.push_back(*identity);
  Collect(top, {}, ancestors, entries);
  return entries;
}

}  // namespace asg::cli
