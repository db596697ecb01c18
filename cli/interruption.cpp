/*
 * Lets xbm2bmp tidy up when interrupted: on Ctrl+C, Ctrl+Break or console close on Windows, or
 * SIGINT, SIGTERM or SIGHUP elsewhere, the handler deletes each remembered temporary file, writes
 * "interrupted" and, for a batch, the tally, then ends the process. InterruptionHandling installs
 * the handler and points the globals at the console, tally and TemporaryFiles for its lifetime.
 * Hold and Release bracket a writer's work so that RemoveAll can wait for it or hold it off.
 */
#include "cli/interruption.h"

#include <algorithm>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

namespace asg::cli {
namespace {

// Set by InterruptionHandling's constructor and reset to null by its destructor; EndRun writes
// nothing while gConsole is null.
const Console* gConsole = nullptr;
const Tally* gTally = nullptr;
TemporaryFiles* gTemporaryFiles = nullptr;
bool gBatch = false;

#ifndef _WIN32
// The signal mask of a thread before it held the temporary files.
thread_local sigset_t tMaskBeforeHold;
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gBefore[std::size(kInterruptions)];  // the handling before ours
bool gHandled[std::size(kInterruptions)] = {};
#endif

// Copies while room is left for the terminator, so a long part is cut rather than overrun; `at`
// must be below `room`.
size_t Append(char* text, size_t at, size_t room, const char* part) {
  while (*part && at + 1 < room) text[at++] = *part++;
  text[at] = 0;
  return at;
}

size_t AppendNumber(char* text, size_t at, size_t room, size_t n) {
  char digits[24];
  size_t count = 0;
  // Digits come out lowest first: 305 gives "503" here and is copied back reversed as "305".
  // Twenty-four places hold any 64-bit value.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0 && at + 1 < room) text[at++] = digits[--count];
  text[at] = 0;
  return at;
}

// Everything here may run in a signal handler: no allocation, no locks
// beyond those TemporaryFiles documents.
void EndRun() {
  if (gTemporaryFiles) gTemporaryFiles->RemoveAll();
  if (!gConsole) return;
  gConsole->WriteNow("xbm2bmp: interrupted\n");
  if (gBatch) {
    char line[128] = "xbm2bmp: ";
    char summary[96];
    SummaryText(*gTally, summary);
    // 9 is the length of "xbm2bmp: ".
    size_t length = Append(line, 9, sizeof(line), summary);
    length = Append(line, length, sizeof(line), "\n");
    gConsole->WriteNow({line, length});
  }
}

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
  // Other events return FALSE so the next handler in the chain gets them.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EndRun();
  // At once: the main thread may hold any lock of the runtime.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}
#else
void OnSignal(int signal) {
  EndRun();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // The signal is blocked while its handler runs; with the default action back and the signal
  // unblocked, raise ends the process by that signal, which the parent then sees.
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the signal ends the process
}
#endif

}  // namespace

TemporaryFiles::~TemporaryFiles() {
#ifdef _WIN32
  // Only where the process did not end after RemoveAll, on RemoveAll's thread.
  if (removed_) lock_.unlock();
#endif
  for (auto& slot : names_) delete[] slot.exchange(nullptr);
  for (auto& slot : removedNames_) delete[] slot.exchange(nullptr);
}

void TemporaryFiles::Hold() {
#ifdef _WIN32
  lock_.lock();
#else
  sigset_t cleanupSignals;
  sigemptyset(&cleanupSignals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&cleanupSignals, signal);
  // Blocked before the count rises: a handler run on this thread while it holds would wait in
  // RemoveAll for a count this thread could never lower.
  pthread_sigmask(SIG_BLOCK, &cleanupSignals, &tMaskBeforeHold);
  holders_.fetch_add(1);
  if (removing_.load()) {
    holders_.fetch_sub(1);
    for (;;) pause();  // the handler that removes is about to end the process
  }
#endif
}

void TemporaryFiles::Release() {
#ifdef _WIN32
  lock_.unlock();
#else
  holders_.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &tMaskBeforeHold, nullptr);
#endif
}

int TemporaryFiles::Remember(const std::filesystem::path& name) {
  const auto& text = name.native();
  auto* copy = new PathChar[text.size() + 1];
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  // compare_exchange claims the first empty slot, so two threads never share one; with all kSlots
  // full the name is not kept.
  for (int slot = 0; slot < kSlots; ++slot) {
    PathChar* empty = nullptr;
    if (names_[slot].compare_exchange_strong(empty, copy)) return slot;
  }
  delete[] copy;
  return -1;
}

void TemporaryFiles::Forget(int slot) { delete[] names_[slot].exchange(nullptr); }

void TemporaryFiles::RemoveAll() {
#ifdef _WIN32
  // Kept: the process is about to end, and no writer may name a file after this.
  lock_.lock();
  removed_ = true;
#else
  removing_.store(true);
  while (holders_.load() > 0) {
    const timespec aMillisecond{0, 1000000};
    nanosleep(&aMillisecond, nullptr);
  }
#endif
  for (int slot = 0; slot < kSlots; ++slot) {
    // exchange takes the name out, so Forget and RemoveAll never both get it.
    PathChar* name = names_[slot].exchange(nullptr);
    if (!name) continue;
#ifdef _WIN32
    DeleteFileW(name);
#else
    ::unlink(name);
#endif
    // Moved rather than freed, since freeing memory may not run in a signal handler; the
    // destructor frees it.
    PathChar* none = nullptr;
    removedNames_[slot].compare_exchange_strong(none, name);  // else kept by the ending process
  }
}

size_t SummaryText(const Tally& tally, char (&text)[96]) {
  size_t at = AppendNumber(text, 0, sizeof(text), tally.converted.load());
  at = Append(text, at, sizeof(text), " converted, ");
  at = AppendNumber(text, at, sizeof(text), tally.failed.load());
  at = Append(text, at, sizeof(text), " failed, ");
  at = AppendNumber(text, at, sizeof(text), tally.skipped.load());
  return Append(text, at, sizeof(text), " skipped");
}

InterruptionHandling::InterruptionHandling(const Console& console, const Tally& tally, bool batch,
                                           TemporaryFiles& temporaryFiles) {
  gConsole = &console;
  gTally = &tally;
  gBatch = batch;
  gTemporaryFiles = &temporaryFiles;
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  // Ignored, a write to a closed pipe or past the file size limit fails with an error instead of
  // ending the process.
  for (int signal : {SIGPIPE, SIGXFSZ}) ::signal(signal, SIG_IGN);
  struct sigaction handling {};
  handling.sa_handler = OnSignal;
  sigemptyset(&handling.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&handling.sa_mask, signal);
  for (size_t i = 0; i < std::size(kInterruptions); ++i) {
    gBefore[i] = {};
    gHandled[i] = false;
    // A signal ignored before, as under nohup, stays ignored; gHandled marks only the replaced
    // ones for the destructor to restore.
    if (sigaction(kInterruptions[i], nullptr, &gBefore[i]) == 0 && gBefore[i].sa_handler == SIG_IGN) continue;
    gHandled[i] = sigaction(kInterruptions[i], &handling, nullptr) == 0;
  }
#endif
}

InterruptionHandling::~InterruptionHandling() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
  for (size_t i = 0; i < std::size(kInterruptions); ++i) {
    if (gHandled[i]) sigaction(kInterruptions[i], &gBefore[i], nullptr);
  }
#endif
  gTemporaryFiles = nullptr;
  gTally = nullptr;
  gConsole = nullptr;
}

}  // namespace asg::cli
