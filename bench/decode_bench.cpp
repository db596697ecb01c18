// DecodeXbm on sprites already in memory, side by side with two yardsticks: a
// memcpy of the same number of BMP bytes (the goal: decoding takes at most 2x
// that memcpy), and for skip-run rows the walk over their gap-and-run pairs
// alone, which no decoder can beat. After the runs, the ratios to both are
// printed from the medians of the repetitions (or from single runs).
// Every benchmark writes into a buffer that it reuses, as a batch does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "conversion/xbm_decoder.h"
#include "tests/conversion/xbm_test_files.h"

namespace {

using asg::test::Bytes;
using asg::test::PatternSkipRunXbm;
using asg::test::PatternXbm;

void Decode(benchmark::State& state, const Bytes& file) {
  asg::BmpImage bmp;
  if (!asg::DecodeXbm(file, bmp).ok()) {
    state.SkipWithError("decoding failed");
    return;
  }
  for (auto _ : state) {
    asg::DecodeXbm(file, bmp);
    benchmark::DoNotOptimize(bmp.bytes().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bmp.bytes().size()));
  state.counters["bmp_bytes"] = static_cast<double>(bmp.bytes().size());
}

// The yardstick: one copy of the BMP bytes of a width x height picture.
void MemcpyBmp(benchmark::State& state, int32_t width, uint32_t height) {
  const size_t size = 54 + asg::BmpRowBytes(width) * height;
  Bytes src(size, 0x5A), dst(size, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), size);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["bmp_bytes"] = static_cast<double>(size);
}

void BM_MemcpyBmp2048(benchmark::State& state) { MemcpyBmp(state, 2048, 2048); }

uint32_t Get32(const Bytes& b, size_t offset) {
  return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
}

// The floor of skip-run decoding: every row's pairs walked, each SkipBytes and
// PixelBytes read and passed, as any decoder must, since where a pair starts
// depends on the run before it. Nothing is checked, converted or stored; the
// sum of the rows' end offsets keeps the walk from being optimised away. The
// rows are taken in the file's order, which the processor's own prefetching
// follows best: walked bottom row first, as the decoder writes them, the same
// pairs take twice as long. For files of the builder's own well-formed rows,
// with no extra block.
uint64_t WalkPairs(const Bytes& file) {
  const uint32_t width = Get32(file, 20), height = Get32(file, 24);
  const uint8_t* const data = file.data() + asg::kXbmHeaderBytes;
  uint64_t ends = 0;
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* p = data + Get32(file, asg::kXbmHeaderBytes + 4 * size_t{row});
    for (uint32_t x = 0;;) {
      x += (p[0] | p[1] << 8) / 2u;
      p += 2;
      if (x >= width) break;
      const uint32_t runBytes = p[0] | p[1] << 8;
      x += runBytes / 2;
      p += 2 + runBytes;
      if (x >= width) break;
    }
    ends += static_cast<uint64_t>(p - data);
  }
  return ends;
}

void WalkPairsOf(benchmark::State& state, const Bytes& file) {
  for (auto _ : state) benchmark::DoNotOptimize(WalkPairs(file));
}

void BM_DecodePlain2048(benchmark::State& state) {
  static const Bytes file = PatternXbm(2048, 2048);
  Decode(state, file);
}

// About 120 gaps per row: gaps and runs of 1 to 16 pixels.
const Bytes& SkipRun2048Gaps16() {
  static const Bytes file = PatternSkipRunXbm(2048, 2048, 16);
  return file;
}

// About 32 gaps per row: gaps and runs of 1 to 64 pixels.
const Bytes& SkipRun2048Gaps64() {
  static const Bytes file = PatternSkipRunXbm(2048, 2048, 64);
  return file;
}

void BM_DecodeSkipRun2048Gaps16(benchmark::State& state) { Decode(state, SkipRun2048Gaps16()); }
void BM_DecodeSkipRun2048Gaps64(benchmark::State& state) { Decode(state, SkipRun2048Gaps64()); }
void BM_WalkPairs2048Gaps16(benchmark::State& state) { WalkPairsOf(state, SkipRun2048Gaps16()); }
void BM_WalkPairs2048Gaps64(benchmark::State& state) { WalkPairsOf(state, SkipRun2048Gaps64()); }

// The same through the portable pixel code, which processors without SSSE3 and
// other architectures use.
void DecodePortable(benchmark::State& state, const Bytes& file) {
  asg::UsePixelCode(asg::PixelCode::Portable);
  Decode(state, file);
  asg::UsePixelCode(asg::PixelCode::Fastest);
}

void BM_DecodePlain2048Portable(benchmark::State& state) {
  static const Bytes file = PatternXbm(2048, 2048);
  DecodePortable(state, file);
}

void BM_DecodeSkipRun2048Gaps16Portable(benchmark::State& state) {
  DecodePortable(state, SkipRun2048Gaps16());
}

void BM_MemcpyBmp64x48(benchmark::State& state) { MemcpyBmp(state, 64, 48); }

void BM_DecodePlain64x48(benchmark::State& state) {
  static const Bytes file = PatternXbm(64, 48);
  Decode(state, file);
}

void BM_DecodeSkipRun64x48(benchmark::State& state) {
  static const Bytes file = PatternSkipRunXbm(64, 48, 16);
  Decode(state, file);
}

void BM_WalkPairs64x48(benchmark::State& state) {
  static const Bytes file = PatternSkipRunXbm(64, 48, 16);
  WalkPairsOf(state, file);
}

// A fresh output buffer each time, as a single conversion has: the page faults
// and the first touch of the memory are part of the cost.
void BM_DecodePlain2048FreshBuffer(benchmark::State& state) {
  static const Bytes file = PatternXbm(2048, 2048);
  for (auto _ : state) {
    asg::BmpImage bmp;
    asg::DecodeXbm(file, bmp);
    benchmark::DoNotOptimize(bmp.bytes().data());
  }
}

}  // namespace

BENCHMARK(BM_MemcpyBmp2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePlain2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSkipRun2048Gaps16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSkipRun2048Gaps64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkPairs2048Gaps16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkPairs2048Gaps64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePlain2048Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSkipRun2048Gaps16Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBmp64x48)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodePlain64x48)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodeSkipRun64x48)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WalkPairs64x48)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodePlain2048FreshBuffer)->Unit(benchmark::kMicrosecond);

namespace {

// The console report, then a table of each decoding's time over its memcpy
// and its pair walk, in CPU time and in wall time. On a busy machine the CPU
// time leaves out the time the benchmark waited for a core.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(single || median)) continue;
      times_[run.run_name.function_name] = {run.GetAdjustedCPUTime() * Seconds(run.time_unit),
                                            run.GetAdjustedRealTime() * Seconds(run.time_unit)};
    }
  }

  void Finalize() override {
    struct Row {
      const char* decode;
      const char* memcpy;
      const char* floor;  // nullptr where there is no pair walk
    };
    static constexpr Row kRows[] = {
        {"BM_DecodePlain2048", "BM_MemcpyBmp2048", nullptr},
        {"BM_DecodeSkipRun2048Gaps16", "BM_MemcpyBmp2048", "BM_WalkPairs2048Gaps16"},
        {"BM_DecodeSkipRun2048Gaps64", "BM_MemcpyBmp2048", "BM_WalkPairs2048Gaps64"},
        {"BM_DecodePlain2048Portable", "BM_MemcpyBmp2048", nullptr},
        {"BM_DecodeSkipRun2048Gaps16Portable", "BM_MemcpyBmp2048", "BM_WalkPairs2048Gaps16"},
        {"BM_DecodePlain64x48", "BM_MemcpyBmp64x48", nullptr},
        {"BM_DecodeSkipRun64x48", "BM_MemcpyBmp64x48", "BM_WalkPairs64x48"},
    };
    std::string table = "\nRatios of the medians (of single runs without repetitions):\n";
    table += Line("", "/memcpy cpu", "/floor cpu", "/memcpy wall", "/floor wall");
    for (const Row& row : kRows) {
      const auto decode = times_.find(row.decode), memcpy = times_.find(row.memcpy);
      if (decode == times_.end() || memcpy == times_.end()) continue;
      const auto floor = row.floor != nullptr ? times_.find(row.floor) : times_.end();
      const bool hasFloor = floor != times_.end();
      table += Line(row.decode, Ratio(decode->second.cpu, memcpy->second.cpu),
                    hasFloor ? Ratio(decode->second.cpu, floor->second.cpu) : "-",
                    Ratio(decode->second.wall, memcpy->second.wall),
                    hasFloor ? Ratio(decode->second.wall, floor->second.wall) : "-");
    }
    GetOutputStream() << table << std::flush;
  }

 private:
  struct Times {
    double cpu;  // seconds per iteration
    double wall;
  };
  static double Seconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      case benchmark::kSecond: return 1;
    }
    return 1;
  }
  static std::string Ratio(double a, double b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", a / b);
    return text;
  }
  static std::string Line(const std::string& name, const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d) {
    char text[160];
    std::snprintf(text, sizeof text, "%-36s %12s %12s %13s %13s\n", name.c_str(), a.c_str(), b.c_str(), c.c_str(),
                  d.c_str());
    return text;
  }
  std::map<std::string, Times> times_;
};

}  // namespace

// The table of ratios comes with the console format only; --benchmark_format=json
// or csv gives the library's own report.
int main(int argc, char** argv) {
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--benchmark_format=")) console = arg == "--benchmark_format=console";
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
