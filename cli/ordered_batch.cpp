#include "cli/ordered_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace asg::cli {
namespace {

// The jobs of each group in input order; groups in the order of their first job.
std::vector<std::vector<size_t>> Groups(const std::vector<size_t>& sameOutput) {
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> indexOfGroup(sameOutput.size(), SIZE_MAX);
  for (size_t job = 0; job < sameOutput.size(); ++job) {
    size_t& index = indexOfGroup.at(sameOutput[job]);
    if (index == SIZE_MAX) {
      index = groups.size();
      groups.emplace_back();
    }
    groups[index].push_back(job);
  }
  return groups;
}

// Threads started while the interruption signals are blocked keep them
// blocked, so that only the calling thread takes them.
class InterruptionsBlocked {
 public:
  InterruptionsBlocked() {
#ifndef _WIN32
    sigset_t interruptions;
    sigemptyset(&interruptions);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interruptions, signal);
    pthread_sigmask(SIG_BLOCK, &interruptions, &before_);
#endif
  }
  ~InterruptionsBlocked() {
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
#endif
  }

 private:
#ifndef _WIN32
  sigset_t before_;
#endif
};

class Outcomes {
 public:
  explicit Outcomes(size_t count) : outcomes_(count), done_(count, false) {}
  // Wakes the reporting thread only when it waits for this very job.
  void Put(size_t job, Outcome outcome) {
    bool awaited;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      outcomes_[job] = std::move(outcome);
      done_[job] = true;
      awaited = job == awaited_;
    }
    if (awaited) changed_.notify_one();
  }
  Outcome Take(size_t job) {
    std::unique_lock<std::mutex> lock(mutex_);
    awaited_ = job;
    changed_.wait(lock, [&] { return done_[job]; });
    return std::move(outcomes_[job]);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t awaited_ = SIZE_MAX;
  std::vector<Outcome> outcomes_;
  std::vector<bool> done_;
};

}  // namespace

void RunBatch(const std::vector<size_t>& sameOutput, unsigned threads, const BatchWork& work) {
  const size_t count = sameOutput.size();
  const std::vector<std::vector<size_t>> groups = Groups(sameOutput);
  threads = static_cast<unsigned>(std::min<size_t>(threads, groups.size()));
  Outcomes outcomes(count);
  // Each worker starts on a share of its own, a stretch of groups in input
  // order, and then helps with the shares of the others. So the workers of a
  // tree's run mostly write into different folders: the system creates the
  // files of one folder one at a time.
  struct Share {
    std::atomic<size_t> next;
    size_t end;
  };
  const auto shares = std::make_unique<Share[]>(std::max(threads, 1u));
  for (unsigned i = 0; i < threads; ++i) {
    shares[i].next = groups.size() * i / threads;
    shares[i].end = groups.size() * (i + 1) / threads;
  }
  std::vector<std::thread> workers;
  {
    InterruptionsBlocked blocked;
    for (unsigned worker = 0; threads > 1 && worker < threads; ++worker) {
      try {
        workers.emplace_back([&, worker] {
          for (unsigned k = 0; k < threads; ++k) {
            Share& share = shares[(worker + k) % threads];
            for (size_t g; (g = share.next.fetch_add(1)) < share.end;) {
              for (size_t job : groups[g]) outcomes.Put(job, work.convert(job, worker));
            }
          }
        });
      } catch (const std::system_error&) {
        break;  // fewer threads, or none: the calling thread does the rest
      }
    }
  }
  if (workers.empty()) {
    for (size_t job = 0; job < count; ++job) work.report(job, work.convert(job, 0));
    return;
  }
  for (size_t job = 0; job < count; ++job) work.report(job, outcomes.Take(job));
  for (std::thread& worker : workers) worker.join();
}

}  // namespace asg::cli
