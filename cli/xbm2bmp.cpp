// xbm2bmp: converts Ashgrove XBM sprites to 24-bit BMP files from the command line.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/console.h"
#include "cli/interruption.h"
#include "cli/mapped_input_guard.h"
#include "cli/ordered_batch.h"
#include "cli/output_groups.h"
#include "cli/png_encoder.h"
#include "cli/source_tree.h"
#include "cli/wildcards.h"
#include "conversion/export_names.h"
#include "conversion/file_io.h"
#include "conversion/xbm_converter.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace asg::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kExitConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kHelp[] =
    "Usage: xbm2bmp [--png] [--fsync] INPUT.xbm OUTPUT\n"
    "       xbm2bmp [--png] [--fsync] [-j N] [-r] -d OUTDIR INPUT...\n"
    "Converts Ashgrove XBM sprites (RGB565, plain or skip-run rows) to 24-bit BMP files.\n"
    "\n"
    "  -d OUTDIR   convert every INPUT into the existing folder OUTDIR; each output is\n"
    "              named by the input's file name up to and including its first \".\",\n"
    "              then \"bmp\" (SPRITE.XBM -> SPRITE.bmp, a.b.xbm -> a.bmp, name -> name.bmp);\n"
    "              a later input replaces the output of an earlier one of the same name\n"
    "  -r          with -d: an INPUT that is a folder stands for every *.xbm file below it\n"
    "              (in any case), converted into the same folders below OUTDIR, which\n"
    "              are created as needed (OUTDIR too); links to folders are not followed\n"
    "  -j N        convert on N threads (default: one per processor core); the outputs,\n"
    "              messages and exit status are those of -j 1\n"
    "  --png       write PNG files (NAME.png) instead of BMP: 8-bit RGBA with the colours\n"
    "              of the BMP, the pixels of gaps transparent, stored pixels opaque\n"
    "  --fsync     write each output to the disk before going on, so that an output\n"
    "              reported converted survives a power cut (slower)\n"
    "  --          end of options\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Examples: xbm2bmp -d out *.xbm        xbm2bmp -r -d out-tree game/sprites\n"
    "          xbm2bmp --png -d out -j 2 *.xbm\n"
    "\n"
    "A failed input is reported as \"xbm2bmp: NAME: reason\" and writes nothing; an\n"
    "existing output is replaced only by a complete new file. Inputs must be regular\n"
    "files; an output that is a folder, a device or a FIFO, or an input of the same\n"
    "run, is not written.\n"
    "A picture with no pixels (width or height 0) is not written and counts as skipped.\n"
    "A folder below a -r INPUT that cannot be read is reported and counts as failed.\n"
    "With -d, a summary line ends the run, and progress is shown while stderr is a\n"
    "terminal. Interrupted (Ctrl+C, SIGTERM, SIGHUP), the run removes the outputs it\n"
    "was writing, prints \"interrupted\" and the summary, and ends by that signal.\n"
    "Exit status: 0 every input converted or skipped, 1 any input failed, 2 usage error.\n";

// The most threads a run uses: each may note a temporary file for removal.
constexpr unsigned kMostThreads = 64;

struct Options {
  enum class Mode { Help, Version, Single, Batch } mode = Mode::Single;
  fs::path output;  // the output file, or the output folder of a batch
  std::vector<fs::path> inputs;
  AtomicFileWriter::Flush flush = AtomicFileWriter::Flush::ToCache;
  bool trees = false;
  bool png = false;
  unsigned threads = 0;  // 0: one per processor core
};

// A whole number from 1 to kMostThreads, else 0.
unsigned ThreadCount(const fs::path& arg) {
  const std::string text = DisplayName(arg);
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned n = static_cast<unsigned>(std::stoul(text));
  return n <= kMostThreads ? n : 0;
}

bool IsOption(const fs::path& arg, const char* option) {
  const auto& text = arg.native();
  if (text.size() != std::strlen(option)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != static_cast<unsigned char>(option[i])) return false;
  }
  return true;
}

bool LooksLikeOption(const fs::path& arg) {
  const auto& text = arg.native();
  return text.size() > 1 && text[0] == '-';
}

// Returns an empty string, or what is wrong with the command line.
std::string ParseArguments(const std::vector<fs::path>& args, Options& options) {
  bool batch = false;
  bool optionsEnded = false;
  std::vector<fs::path> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    const fs::path& arg = args[i];
    if (optionsEnded || !LooksLikeOption(arg)) {
      operands.push_back(arg);
    } else if (IsOption(arg, "--")) {
      optionsEnded = true;
    } else if (IsOption(arg, "--help") || IsOption(arg, "-h")) {
      options.mode = Options::Mode::Help;
      return {};
    } else if (IsOption(arg, "--version")) {
      options.mode = Options::Mode::Version;
      return {};
    } else if (IsOption(arg, "--fsync")) {
      options.flush = AtomicFileWriter::Flush::ToDisk;
    } else if (IsOption(arg, "--png")) {
      options.png = true;
    } else if (IsOption(arg, "-r")) {
      options.trees = true;
    } else if (IsOption(arg, "-j")) {
      if (i + 1 == args.size()) return "-j needs a number of threads";
      options.threads = ThreadCount(args[++i]);
      if (options.threads == 0) return "-j needs a number of threads from 1 to " + std::to_string(kMostThreads);
    } else if (IsOption(arg, "-d")) {
      if (batch) return "-d given twice";
      if (i + 1 == args.size() || LooksLikeOption(args[i + 1])) return "-d needs an output folder";
      batch = true;
      options.output = args[++i];
    } else {
      return "unknown option " + DisplayName(arg);
    }
  }
  if (batch) {
    if (operands.empty()) return "no input files";
    options.mode = Options::Mode::Batch;
    options.inputs = std::move(operands);
    return {};
  }
  if (options.trees) return "-r needs -d OUTDIR";
  if (operands.size() != 2) return "expected INPUT and OUTPUT, or -d OUTDIR INPUT...";
  options.mode = Options::Mode::Single;
  options.inputs = {operands[0]};
  options.output = operands[1];
  return {};
}

// One input of a run and where it goes.
struct Job {
  fs::path input;
  fs::path output;
  std::string unreadableFolder;  // the input is a folder below a tree that could not be read: why
};

fs::path BatchOutputPath(const fs::path& folder, const fs::path& input, const char* extension) {
  const std::string name = BatchOutputName(DisplayName(input.filename()), extension);
  return folder / fs::path(std::u8string(name.begin(), name.end()));
}

std::vector<Job> Jobs(const Options& options) {
  if (options.mode == Options::Mode::Single) return {{options.inputs.front(), options.output, {}}};
  const char* extension = options.png ? "png" : "bmp";
  std::vector<Job> jobs;
  for (const fs::path& input : options.inputs) {
    std::error_code ec;
    if (!options.trees || !fs::is_directory(input, ec)) {
      jobs.push_back({input, BatchOutputPath(options.output, input, extension), {}});
      continue;
    }
    for (TreeEntry& entry : XbmFilesUnder(input)) {
      const fs::path folder = options.output / entry.relative;
      fs::path output = BatchOutputPath(folder, entry.file, extension);
      jobs.push_back({std::move(entry.file), std::move(output), std::move(entry.unreadable)});
    }
  }
  return jobs;
}

// What the inputs of a run are, by identity, so that no output replaces one
// of them, however its name is spelled: the files, and the directory entries
// themselves (a symbolic link given as an input is replaced by a rename too).
// They are looked up when the first output that exists already is checked:
// until then no output can have replaced an input, and a run into new files
// never needs them.
class InputIdentities {
 public:
  explicit InputIdentities(const std::vector<Job>& jobs) : jobs_(jobs) {}
  // Safe on several threads at once.
  bool Include(const fs::path& output) const {
    const auto entry = EntryIdentityOf(output);
    if (!entry) return false;
    std::call_once(lookedUp_, [this] {
      for (const Job& job : jobs_) {
        if (const auto file = IdentityOf(job.input)) files_.insert(*file);
        if (const auto entry = EntryIdentityOf(job.input)) entries_.insert(*entry);
      }
    });
    const auto file = IdentityOf(output);
    return entries_.count(*entry) > 0 || (file && files_.count(*file) > 0);
  }

 private:
  const std::vector<Job>& jobs_;
  mutable std::once_flag lookedUp_;
  mutable std::set<FileIdentity> files_;
  mutable std::set<FileIdentity> entries_;
};

// What one thread of a run keeps from file to file.
struct Worker {
  Worker(MappingGuard* guard, unsigned pngThreads) : converter(guard), png(pngThreads) {}
  XbmConverter converter;
  PngEncoder png;
};

// What a run keeps from file to file.
struct Run {
  const InputIdentities& inputs;
  const OutputOptions& output;
  bool png;
};

Outcome ConvertOne(const Job& job, const Run& run, Worker& worker) {
  if (!job.unreadableFolder.empty()) return Outcome::Failed(Outcome::Subject::Input, job.unreadableFolder);
  if (run.inputs.Include(job.output)) return Outcome::Failed(Outcome::Subject::Output, "would overwrite an input");
  if (run.png) return worker.converter.Convert(job.input, job.output, run.output, worker.png);
  return worker.converter.Convert(job.input, job.output, run.output);
}

// Counts an outcome as soon as it is known, so that a run interrupted
// meanwhile counts every output finished.
void Count(const Outcome& outcome, Tally& tally) {
  switch (outcome.kind) {
    case Outcome::Kind::Converted: ++tally.converted; return;
    case Outcome::Kind::Skipped: ++tally.skipped; return;
    case Outcome::Kind::Failed: ++tally.failed; return;
  }
}

// Says why for an input not converted.
void Report(const Outcome& outcome, const Job& job, Console& console) {
  if (outcome.kind == Outcome::Kind::Converted) return;
  const bool outputsFault = outcome.failed() && outcome.subject == Outcome::Subject::Output;
  console.Message(outputsFault ? job.output : job.input, outcome.reason);
}

int Main(const std::vector<fs::path>& args) {
  Options options;
  if (const std::string problem = ParseArguments(args, options); !problem.empty()) {
    Console(false).Message(problem + "\nTry 'xbm2bmp --help'.");
    return kExitUsage;
  }
  if (options.mode == Options::Mode::Help) {
    std::fputs(kHelp, stdout);
    return kExitConverted;
  }
  if (options.mode == Options::Mode::Version) {
    std::fputs("xbm2bmp " ASG_VERSION "\n", stdout);
    return kExitConverted;
  }

  const bool batch = options.mode == Options::Mode::Batch;
  Console console(batch);
  Tally tally;
  TemporaryFiles temporaryFiles;
  const InterruptionHandling interruptions(console, tally, batch, temporaryFiles);  // before a long walk through trees
  std::error_code ec;
  if (options.trees) fs::create_directories(options.output, ec);
  const std::vector<Job> jobs = Jobs(options);
  console.SetTotal(jobs.size());
  if (batch && !fs::is_directory(options.output)) {
    console.Message(options.output, ec ? "cannot create the output folder: " + ec.message() : "no such output folder");
    tally.failed = jobs.size();
  } else {
    MappedInputGuard mappedInputs;
    const InputIdentities inputs(jobs);
    const OutputOptions output{options.flush, &temporaryFiles, options.trees};
    const Run run{inputs, output, options.png};
    std::vector<fs::path> outputs;
    for (const Job& job : jobs) outputs.push_back(job.output);
    const std::vector<size_t> sameOutput = SameOutputGroups(outputs);
    const size_t files = sameOutput.empty() ? 0 : *std::max_element(sameOutput.begin(), sameOutput.end()) + 1;
    unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, kMostThreads);
    // Threads that no file of the run needs go to compressing large PNG files.
    const unsigned fileThreads = static_cast<unsigned>(std::clamp<size_t>(files, 1, threads));
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned i = 0; i < fileThreads; ++i) {
      workers.push_back(std::make_unique<Worker>(&mappedInputs, threads / fileThreads));
    }
    BatchWork work;
    work.convert = [&](size_t job, unsigned worker) {
      Outcome outcome;
      try {
        outcome = ConvertOne(jobs[job], run, *workers[worker]);
      } catch (const std::exception& e) {  // a name that cannot be converted, or no memory left
        outcome = Outcome::Failed(Outcome::Subject::Input, e.what());
      }
      Count(outcome, tally);
      return outcome;
    };
    size_t reported = 0;
    work.report = [&](size_t job, const Outcome& outcome) {
      Report(outcome, jobs[job], console);
      console.Progress(++reported);
    };
    RunBatch(sameOutput, fileThreads, work);
  }
  if (batch) {
    char summary[96];
    SummaryText(tally, summary);
    console.Message(summary);
  }
  return tally.failed == 0 ? kExitConverted : kExitSomeFailed;
}

}  // namespace
}  // namespace asg::cli

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS);  // a drive without a disk fails the open, without a message box
#else
int main(int argc, char** argv) {
#endif
  std::vector<std::filesystem::path> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return asg::cli::Main(asg::cli::ExpandWildcards(std::move(args)));
}
