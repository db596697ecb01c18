// The program's own batch ("Сохранить выделенное...") against xbm2bmp.exe -d
// over the same 2,000 sprites of 64 x 48, side by side in one process under
// the same Windows (or Wine), each into an empty folder, and the ratio of the
// two medians next to the goal: the program's batch within 1.5x of xbm2bmp.
//
//   program_batch_bench XBM2BMP.EXE WORK_FOLDER [RUNS [XBM2BMP_OPTION...]]
//
// How the two are made comparable:
// - The program's batch is timed in process around MainWindow::SaveSelected,
//   on the real main window, shown, with every sprite listed and selected
//   before the clock starts (listing the folder is the file list's work, not
//   the batch's). The folder dialog is answered through its Prompt seam, as
//   the tests answer it, so no time waits on a person or a dialog window.
// - xbm2bmp.exe is started by this process (CreateProcess, the same Wine
//   server and file cache) with the 2,000 names on its command line, relative
//   to the sprites' folder as its current folder, and timed from the start of
//   the process to its end. The cost of a process is then taken off: the
//   median of the same command line with "--version" first, which starts the
//   process, reads and expands the same 2,000 arguments and exits before any
//   file is touched. What is left is the batch itself, with the checks that
//   xbm2bmp makes of its inputs and outputs (more work than the program's
//   batch does, which only favours the program).
// - Both write into a new empty folder on the same disk, and the outputs are
//   checked afterwards (2,000 files of the expected bytes), outside the
//   clock. The two alternate in every round, which one goes first changing
//   from round to round, after one round that is not counted (it fills the
//   file cache and loads the DLLs); medians of RUNS rounds (default 9).
// - For reference, the core's own road from an XBM file to a BMP file
//   (XbmConverter::Convert, what xbm2bmp does for each file) is timed in
//   process over the same files: the floor that both stand on.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "app/MainUnit.h"
#include "controls/KOLWrenFileListBox.h"
#include "conversion/xbm_converter.h"
#include "conversion/xbm_decoder.h"
#include "platform/folder_dialog.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/text.h"
#include "tests/conversion/xbm_test_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSprites = 2000;
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr double kGoal = 1.5;

std::string Utf8(const fs::path& path) { return platform::NarrowName(path.wstring()); }

std::wstring SpriteName(int i) {
  wchar_t name[16];
  swprintf(name, 16, L"s%04d.xbm", i);
  return name;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "program_batch_bench: %s\n", what.c_str());
  std::exit(1);
}

// Every sprite converted, byte for byte, into `folder` and nothing else there.
void CheckOutputs(const fs::path& folder, const asg::test::Bytes& want, const char* who) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++count;
    if (asg::test::GetFile(entry.path()) != want) Fail(std::string(who) + " wrote a wrong " + Utf8(entry.path()));
  }
  if (count != kSprites) {
    Fail(std::string(who) + " wrote " + std::to_string(count) + " files, want " + std::to_string(kSprites));
  }
}

// A new empty folder for one run's outputs; the last run's is removed first.
fs::path FreshFolder(const fs::path& work, const char* name) {
  const fs::path folder = work / name;
  fs::remove_all(folder);
  fs::create_directory(folder);
  return folder;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Runs `commandLine` in `folder` with its output going to `log`; the time from
// its start to its end. A run that fails ends the benchmark with its output.
double TimeProcess(const std::wstring& program, std::wstring commandLine, const fs::path& folder, const fs::path& log) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // A file, not NUL: on NUL (a character device) xbm2bmp would take its
  // stderr for a terminal and show progress.
  HANDLE out =
      CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) Fail("cannot create " + Utf8(log));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  const Clock::time_point start = Clock::now();
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      folder.c_str(), &startup, &process)) {
    Fail("cannot start " + Utf8(program) + ": Windows error " + std::to_string(GetLastError()));
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  const Clock::time_point end = Clock::now();
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(out);
  if (code != 0) {
    const asg::test::Bytes said = asg::test::GetFile(log);
    Fail("xbm2bmp.exe ended with " + std::to_string(code) + ": " + std::string(said.begin(), said.end()));
  }
  return Seconds(end - start);
}

// The program's main window listing the sprites, all selected, shown, its
// folder dialog answering `*answer`.
MainWindow* OpenMainWindow(const fs::path& sprites, const std::string* answer) {
  const std::string folder = Utf8(sprites) + "\\";
  NewMainWindow(AppMain, nullptr, StartLocation{folder[0], folder});
  MainWindow* main = AppMain;
  main->FolderDialog->Prompt = [answer](platform::FolderDialog& dialog) {
    dialog.Folder = *answer;
    return true;
  };
  if (main->FileList->Count() != kSprites) {
    Fail("the file list of " + main->FileList->Path + " shows " + std::to_string(main->FileList->Count()) +
         " files, want " + std::to_string(kSprites));
  }
  main->FileList->ListBox.Send(LB_SETSEL, TRUE, -1);
  ShowWindow(main->Window->Handle(), SW_SHOW);
  RedrawWindow(main->Window->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (main->FileList->SelectedCount() != kSprites) Fail("not every sprite is selected");
  return main;
}

struct Figures {
  std::vector<double> program, cli, cliStart, core;
};

void PrintLine(const char* label, const std::vector<double>& seconds) {
  const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
  std::printf("%-58s median %8.1f ms  (min %7.1f, max %7.1f)\n", label, Median(seconds) * 1e3, *low * 1e3, *high * 1e3);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  if (argc < 3) {
    std::fprintf(stderr, "usage: program_batch_bench XBM2BMP.EXE WORK_FOLDER [RUNS [XBM2BMP_OPTION...]]\n");
    return 2;
  }
  const std::wstring xbm2bmp = fs::absolute(argv[1]).wstring();
  const fs::path work = fs::absolute(argv[2]);
  const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 9;
  std::wstring options;
  for (int i = 4; i < argc; ++i) options += L" " + Quoted(argv[i]);

  const fs::path sprites = work / "sprites";
  fs::create_directories(sprites);
  const asg::test::Bytes sprite = asg::test::PatternXbm(kWidth, kHeight);
  const asg::test::Bytes want = asg::test::DecodedBmp(sprite);
  std::wstring names;
  for (int i = 0; i < kSprites; ++i) {
    if (!asg::test::PutFile(sprites / SpriteName(i), sprite)) Fail("cannot write the sprites in " + Utf8(sprites));
    names += L" " + SpriteName(i);
  }

  std::string answer;
  MainWindow* main = OpenMainWindow(sprites, &answer);
  asg::XbmConverter converter;

  const auto timeProgram = [&]() {
    const fs::path out = FreshFolder(work, "out-program");
    answer = Utf8(out);
    main->SizeLabel->SetText("");
    const Clock::time_point start = Clock::now();
    main->SaveSelected();
    const double seconds = Seconds(Clock::now() - start);
    CheckOutputs(out, want, "the program's batch");
    // After a batch the label shows the size of its last file.
    if (main->SizeLabel->Text() != asg::SizeText(kWidth, kHeight)) Fail("the label does not show the last size");
    return seconds;
  };
  const auto timeCli = [&]() {
    const fs::path out = FreshFolder(work, "out-xbm2bmp");
    const double seconds = TimeProcess(xbm2bmp, Quoted(xbm2bmp) + options + L" -d " + Quoted(out.wstring()) + names,
                                       sprites, work / "xbm2bmp-output.txt");
    CheckOutputs(out, want, "xbm2bmp.exe");
    return seconds;
  };
  const auto timeCliStart = [&]() {
    return TimeProcess(xbm2bmp, Quoted(xbm2bmp) + L" --version" + options + L" -d out" + names, sprites,
                       work / "xbm2bmp-output.txt");
  };
  const auto timeCore = [&]() {
    const fs::path out = FreshFolder(work, "out-core");
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kSprites; ++i) {
      const std::wstring name = SpriteName(i);
      if (converter.Convert(sprites / name, out / fs::path(name).replace_extension(L".bmp")).kind !=
          asg::Outcome::Kind::Converted) {
        Fail("the core failed on " + Utf8(name));
      }
    }
    const double seconds = Seconds(Clock::now() - start);
    CheckOutputs(out, want, "the core");
    return seconds;
  };

  std::printf("%d sprites of %dx%d, %d rounds after one not counted; xbm2bmp options:%s\n", kSprites, kWidth, kHeight,
              runs, platform::NarrowName(options.empty() ? L" (none)" : options).c_str());
  std::fflush(stdout);
  Figures figures;
  for (int round = 0; round <= runs; ++round) {
    std::vector<std::function<void()>> steps = {
        [&] { figures.program.push_back(timeProgram()); },
        [&] { figures.cli.push_back(timeCli()); },
        [&] { figures.cliStart.push_back(timeCliStart()); },
        [&] { figures.core.push_back(timeCore()); },
    };
    if (round % 2) std::reverse(steps.begin(), steps.end());
    for (auto& step : steps) step();
    if (round == 0) figures = {};  // the round that warms everything up
  }
  DestroyMainWindow();
  for (const char* name : {"out-program", "out-xbm2bmp", "out-core"}) fs::remove_all(work / name);

  const double cliBatch = Median(figures.cli) - Median(figures.cliStart);
  PrintLine("the program's batch (SaveSelected, in process)", figures.program);
  PrintLine("xbm2bmp.exe -d, whole process", figures.cli);
  PrintLine("xbm2bmp.exe --version with the same arguments", figures.cliStart);
  std::printf("%-58s        %8.1f ms\n", "xbm2bmp.exe -d, the batch (the difference of the medians)", cliBatch * 1e3);
  PrintLine("the core's XbmConverter::Convert, in process (reference)", figures.core);
  const double ratio = Median(figures.program) / cliBatch;
  // Each round's two batches ran one right after the other: their ratios
  // drift less with what else the machine does than the medians do.
  std::vector<double> paired;
  for (size_t i = 0; i < figures.program.size(); ++i) {
    paired.push_back(figures.program[i] / (figures.cli[i] - Median(figures.cliStart)));
  }
  std::printf("\nratio program / xbm2bmp batch: %.2f  (goal <= %.1f: %s); round by round, median %.2f\n", ratio,
              kGoal, ratio <= kGoal ? "meets" : "MISSES", Median(paired));
  return 0;
}
