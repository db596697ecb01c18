#include "cli/output_groups.h"

#include <cwctype>
#include <map>
#include <numeric>
#include <optional>
#include <string>

#include "conversion/file_io.h"

namespace asg::cli {
namespace {

namespace fs = std::filesystem;
using Key = fs::path::string_type;

Key Folded(Key text) {
  for (auto& c : text) {
#ifdef _WIN32
    c = static_cast<wchar_t>(std::towlower(c));
#else
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
  }
  return text;
}

// The key of a path: its existing folder by identity and its name, or where
// the folder does not exist yet, the whole path as written.
class Keys {
 public:
  Key Of(const fs::path& path) {
    const fs::path normal = path.lexically_normal();
    return Folder(normal.parent_path()) + Key(1, fs::path::preferred_separator) + Folded(normal.filename().native());
  }

 private:
  const Key& Folder(const fs::path& folder) {
    auto [it, added] = folders_.try_emplace(folder.native());
    if (added) {
      const std::optional<FileIdentity> identity = IdentityOf(folder.empty() ? fs::path(".") : folder);
      if (identity) {
        const std::string text = std::to_string(identity->device) + ":" + std::to_string(identity->file);
        it->second = Key(1, '*') + Key(text.begin(), text.end());
      } else {
        it->second = Folded(folder.native());
      }
    }
    return it->second;
  }

  std::map<Key, Key> folders_;
};

struct Groups {
  explicit Groups(size_t count) : parent(count) { std::iota(parent.begin(), parent.end(), size_t{0}); }
  size_t Find(size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(size_t a, size_t b) {
    a = Find(a), b = Find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
  std::vector<size_t> parent;
};

}  // namespace

std::vector<size_t> SameOutputGroups(const std::vector<fs::path>& outputs) {
  Keys keys;
  Groups groups(outputs.size());
  std::map<Key, size_t> firstWithKey;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const auto [it, added] = firstWithKey.try_emplace(keys.Of(outputs[i]), i);
    if (!added) groups.Join(it->second, i);
  }
  // The folders on the way to each output, each folder looked at once.
  std::map<Key, std::optional<size_t>> outputOnTheWay;  // by the folder's path as written
  for (size_t i = 0; i < outputs.size(); ++i) {
    const fs::path folder = outputs[i].lexically_normal().parent_path();
    auto [it, added] = outputOnTheWay.try_emplace(folder.native());
    if (added) {
      for (fs::path on = folder; on.has_filename(); on = on.parent_path()) {
        if (auto found = firstWithKey.find(keys.Of(on)); found != firstWithKey.end()) {
          it->second = found->second;
          break;
        }
      }
    }
    if (it->second) groups.Join(*it->second, i);
  }
  // Numbered 0, 1, ... in the order of their first output.
  std::vector<size_t> result(outputs.size());
  std::map<size_t, size_t> numberOf;
  for (size_t i = 0; i < outputs.size(); ++i) {
    result[i] = numberOf.try_emplace(groups.Find(i), numberOf.size()).first->second;
  }
  return result;
}

}  // namespace asg::cli
