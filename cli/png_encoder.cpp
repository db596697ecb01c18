#include "cli/png_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

namespace asg::cli {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Level 1: the fastest level that still finds repeats; the higher levels
// shrink a shaded sprite by a fifth more at six times the time.
constexpr int kCompressionLevel = 1;
// The stream's two-byte zlib header: deflate, a 32 KB window, the fastest level.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr size_t kWindowBytes = 32 * 1024;
// Rows are compressed in bands of about this size; a picture of one band (any
// sprite up to about 500 x 500) is compressed at once on the calling thread.
constexpr size_t kBandBytes = 1024 * 1024;
// Chunks gather until they hold this much before they go to the file.
constexpr size_t kWriteBytes = 64 * 1024;
constexpr uint8_t kFilterUp = 2;

void Put32(uint8_t* p, uint32_t v) {  // big-endian, as every PNG number
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Four bytes as a little-endian word.
uint32_t Load32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Store32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
    return;
  }
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// One decoded pixel (blue, green, red) as the bytes red, green, blue, alpha of
// a little-endian word; a marked gap is 0, 0, 0, 0.
uint32_t Rgba(const uint8_t* bgr) {
  if (bgr[0] == kGapMarkByte) return 0;
  return uint32_t{bgr[2]} | uint32_t{bgr[1]} << 8 | uint32_t{bgr[0]} << 16 | 0xFF000000u;
}

// The four bytes of a minus the four bytes of b, each modulo 256, in one word.
uint32_t SubtractBytes(uint32_t a, uint32_t b) {
  return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

}  // namespace

PngEncoder::PngEncoder(unsigned threads) : threads_(std::max(1u, threads)), bands_(threads_ + 1) {}

PngEncoder::~PngEncoder() {
  WaitForAll();
  for (Band& band : bands_) {
    if (band.zlibReady) deflateEnd(&band.zlib);
  }
}

void PngEncoder::WaitForAll() {
  for (Band& band : bands_) {
    if (band.done.valid()) band.done.wait();
  }
  inFlight_ = 0;
}

// Runs on any thread; touches only `band`, and reads the rows that the band
// before refers to only through its own copy of them.
bool PngEncoder::Compress(Band& band) {
  if (!band.zlibReady) {
    if (deflateInit2(&band.zlib, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    band.zlibReady = true;
  } else if (deflateReset(&band.zlib) != Z_OK) {
    return false;
  }
  if (!band.window.empty() &&
      deflateSetDictionary(&band.zlib, band.window.data(), static_cast<uInt>(band.window.size())) != Z_OK) {
    return false;
  }
  band.adler = adler32(adler32(0, nullptr, 0), band.rows.data(), static_cast<uInt>(band.rows.size()));
  const size_t start = band.compressed.size();  // after the zlib header, in the first band
  band.compressed.resize(start + deflateBound(&band.zlib, static_cast<uLong>(band.rows.size())) + 64);
  band.zlib.next_in = band.rows.data();
  band.zlib.avail_in = static_cast<uInt>(band.rows.size());
  band.zlib.next_out = band.compressed.data() + start;
  band.zlib.avail_out = static_cast<uInt>(band.compressed.size() - start);
  const int status = deflate(&band.zlib, band.last ? Z_FINISH : Z_SYNC_FLUSH);
  if (band.zlib.avail_in != 0 || (band.last ? status != Z_STREAM_END : status != Z_OK)) return false;
  band.compressed.resize(band.compressed.size() - band.zlib.avail_out);
  return true;
}

// Chunks gather in `out_`, which goes to the file once it holds enough, and
// at the end: a small picture takes one write.
std::string PngEncoder::WriteChunk(const char (&type)[5], std::span<const uint8_t> data, AtomicFileWriter& file) {
  const size_t at = out_.size();
  out_.resize(at + 8 + data.size() + 4);
  uint8_t* p = out_.data() + at;
  Put32(p, static_cast<uint32_t>(data.size()));
  std::memcpy(p + 4, type, 4);
  if (!data.empty()) std::memcpy(p + 8, data.data(), data.size());
  Put32(p + 8 + data.size(), static_cast<uint32_t>(crc32(0, p + 4, static_cast<uInt>(4 + data.size()))));
  return out_.size() < kWriteBytes ? std::string() : WriteOut(file);
}

std::string PngEncoder::WriteOut(AtomicFileWriter& file) {
  std::string reason = file.Write(out_);
  out_.clear();
  return reason;
}

std::string PngEncoder::Begin(int32_t width, int32_t height, AtomicFileWriter& file) {
  WaitForAll();  // of a picture given up half-way
  width_ = static_cast<uint32_t>(width);
  above_.assign(4 * size_t{width_}, 0);
  adler_ = adler32(0, nullptr, 0);
  oldest_ = current_ = 0;
  Band& first = bands_[0];
  first.rows.clear();
  first.window.clear();
  first.compressed.assign(std::begin(kZlibHeader), std::end(kZlibHeader));
  first.last = false;

  out_.assign(std::begin(kSignature), std::end(kSignature));
  uint8_t header[13] = {};
  Put32(header, width_);
  Put32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = 6;  // RGBA; compression, filter method and interlace stay 0
  return WriteChunk("IHDR", header, file);
}

// Each row is filtered with Up: sprites repeat much from one row to the next,
// and Up costs one subtraction a byte.
std::string PngEncoder::AddRow(std::span<const uint8_t> row, AtomicFileWriter& file) {
  const size_t filteredRow = 1 + 4 * size_t{width_};
  if (!bands_[current_].rows.empty() && bands_[current_].rows.size() + filteredRow > kBandBytes) {
    if (std::string reason = StartBand(file); !reason.empty()) return reason;
  }
  auto& rows = bands_[current_].rows;
  const size_t at = rows.size();
  rows.resize(at + filteredRow);
  uint8_t* out = rows.data() + at;
  *out++ = kFilterUp;
  uint8_t* above = above_.data();
  const uint8_t* in = row.data();
  for (uint32_t x = 0; x < width_; ++x, in += 3, out += 4, above += 4) {
    const uint32_t rgba = Rgba(in);
    Store32(out, SubtractBytes(rgba, Load32(above)));
    Store32(above, rgba);
  }
  return {};
}

// Sets the band being filled compressing, on another thread where there is
// one to spare, and begins the next band with the last rows of this one as
// the window it may refer to. At most `threads_` bands are in flight.
std::string PngEncoder::StartBand(AtomicFileWriter& file) {
  if (inFlight_ == threads_) {
    if (std::string reason = FinishOldest(file); !reason.empty()) return reason;
  }
  Band& band = bands_[current_];
  bool started = false;
  if (threads_ > 1 && !band.last) {
    try {
      band.done = std::async(std::launch::async, [&band] { return Compress(band); });
      started = true;
    } catch (const std::system_error&) {
      // no thread to be had: compressed here
    }
  }
  if (!started) {
    std::promise<bool> compressed;
    compressed.set_value(Compress(band));
    band.done = compressed.get_future();
  }
  ++inFlight_;
  if (band.last) return {};
  Band& next = bands_[current_ = (current_ + 1) % bands_.size()];
  const size_t keep = std::min(band.rows.size(), kWindowBytes);
  next.window.assign(band.rows.end() - static_cast<std::ptrdiff_t>(keep), band.rows.end());
  next.rows.clear();
  next.compressed.clear();
  next.last = false;
  return {};
}

// Waits for the oldest band in flight and writes it as one IDAT chunk; the
// last one ends with the checksum of the whole stream.
std::string PngEncoder::FinishOldest(AtomicFileWriter& file) {
  Band& band = bands_[oldest_];
  oldest_ = (oldest_ + 1) % bands_.size();
  --inFlight_;
  if (!band.done.get()) return "cannot compress";
  adler_ = adler32_combine(adler_, band.adler, static_cast<z_off_t>(band.rows.size()));
  if (band.last) {
    uint8_t checksum[4];
    Put32(checksum, static_cast<uint32_t>(adler_));
    band.compressed.insert(band.compressed.end(), std::begin(checksum), std::end(checksum));
  }
  return WriteChunk("IDAT", band.compressed, file);
}

std::string PngEncoder::End(AtomicFileWriter& file) {
  bands_[current_].last = true;
  if (std::string reason = StartBand(file); !reason.empty()) return reason;
  while (inFlight_ > 0) {
    if (std::string reason = FinishOldest(file); !reason.empty()) return reason;
  }
  if (std::string reason = WriteChunk("IEND", {}, file); !reason.empty()) return reason;
  return out_.empty() ? std::string() : WriteOut(file);
}

}  // namespace asg::cli
