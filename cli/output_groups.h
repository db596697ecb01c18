#pragma once
// Which outputs of a run may be the same file, or a file and a folder in its
// way, so that a batch on several threads converts them one after another.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace asg::cli {

// The group of each output: outputs of one group are converted in input
// order on one thread. Two outputs are put in one group when
// - their names are equal without regard to case (as on the file systems of
//   Windows and on such a volume elsewhere), in folders that are one folder
//   by identity, however reached (links, "..");
// - one of them names a folder on the way to the other.
// A group may hold outputs that are different files after all: that costs
// only that they are not converted at the same time. Groups are numbered 0,
// 1, ... in the order of their first output, so the largest number plus one
// is the number of groups.
std::vector<size_t> SameOutputGroups(const std::vector<std::filesystem::path>& outputs);

}  // namespace asg::cli
