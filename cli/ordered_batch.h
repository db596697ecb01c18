#pragma once
// Runs the conversions of a batch on several threads while the run looks
// exactly like a run on one: outcomes are reported in input order, on the
// calling thread, and inputs that share an output are converted one after
// another in input order, so the later one still wins.

#include <cstddef>
#include <functional>
#include <vector>

#include "conversion/xbm_converter.h"

namespace asg::cli {

struct BatchWork {
  // Converts job `job` on worker `worker` (0 .. workers - 1: the one thread
  // that uses that worker's state). Must not throw.
  std::function<Outcome(size_t job, unsigned worker)> convert;
  // Called on the calling thread for every job in order.
  std::function<void(size_t job, const Outcome&)> report;
};

// `sameOutput[i]` names the group of job i: jobs of one group write the same
// file. With one thread, or when no thread can be started, everything runs
// on the calling thread, one job after another. Worker threads never take
// SIGINT, SIGTERM or SIGHUP: those reach the calling thread.
void RunBatch(const std::vector<size_t>& sameOutput, unsigned threads, const BatchWork& work);

}  // namespace asg::cli
