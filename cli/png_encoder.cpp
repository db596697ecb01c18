#include "cli/png_encoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace asg::cli {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Rows go to the compressor this many bytes at a time, and compressed data
// leaves it in IDAT chunks of this size.
constexpr size_t kRowsBytes = 64 * 1024;
constexpr size_t kChunkDataBytes = 64 * 1024;
constexpr int kCompressionLevel = 1;
constexpr uint8_t kFilterUp = 2;

void Put32(uint8_t* p, uint32_t v) {  // big-endian, as every PNG number
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace

PngEncoder::~PngEncoder() {
  if (zlibReady_) deflateEnd(&zlib_);
}

// Chunks gather in `out_`, which goes to the file once it holds a chunk of
// data or at the end: a small picture takes one write.
std::string PngEncoder::WriteChunk(const char (&type)[5], std::span<const uint8_t> data, AtomicFileWriter& file) {
  const size_t at = out_.size();
  out_.resize(at + 8 + data.size() + 4);
  uint8_t* p = out_.data() + at;
  Put32(p, static_cast<uint32_t>(data.size()));
  std::memcpy(p + 4, type, 4);
  if (!data.empty()) std::memcpy(p + 8, data.data(), data.size());
  Put32(p + 8 + data.size(), static_cast<uint32_t>(crc32(0, p + 4, static_cast<uInt>(4 + data.size()))));
  if (out_.size() < kChunkDataBytes && std::strcmp(type, "IEND") != 0) return {};
  std::string reason = file.Write(out_);
  out_.clear();
  return reason;
}

std::string PngEncoder::Begin(int32_t width, int32_t height, AtomicFileWriter& file) {
  if (!zlibReady_) {
    if (deflateInit(&zlib_, kCompressionLevel) != Z_OK) return "out of memory";
    zlibReady_ = true;
  } else if (deflateReset(&zlib_) != Z_OK) {
    return "cannot compress";
  }
  width_ = static_cast<uint32_t>(width);
  const size_t filteredRow = 1 + 4 * size_t{width_};
  rows_.resize(std::max(kRowsBytes, filteredRow));
  rowsUsed_ = 0;
  above_.assign(4 * size_t{width_}, 0);
  compressed_.resize(kChunkDataBytes);
  zlib_.next_out = compressed_.data();
  zlib_.avail_out = kChunkDataBytes;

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
  if (rows_.size() - rowsUsed_ < filteredRow) {
    if (std::string reason = Compress(Z_NO_FLUSH, file); !reason.empty()) return reason;
  }
  uint8_t* out = rows_.data() + rowsUsed_;
  *out++ = kFilterUp;
  uint8_t* above = above_.data();
  const uint8_t* in = row.data();
  for (uint32_t x = 0; x < width_; ++x, in += 3, out += 4, above += 4) {
    const bool gap = in[0] == kGapMarkByte;
    const uint8_t rgba[4] = {gap ? uint8_t{0} : in[2], gap ? uint8_t{0} : in[1], gap ? uint8_t{0} : in[0],
                             gap ? uint8_t{0} : uint8_t{255}};
    for (int k = 0; k < 4; ++k) {
      out[k] = static_cast<uint8_t>(rgba[k] - above[k]);
      above[k] = rgba[k];
    }
  }
  rowsUsed_ += filteredRow;
  return {};
}

std::string PngEncoder::End(AtomicFileWriter& file) {
  if (std::string reason = Compress(Z_FINISH, file); !reason.empty()) return reason;
  return WriteChunk("IEND", {}, file);
}

// Compresses the rows waiting; each full chunk of output is written as an
// IDAT chunk, and with Z_FINISH the last, shorter one as well.
std::string PngEncoder::Compress(int flush, AtomicFileWriter& file) {
  zlib_.next_in = rows_.data();
  zlib_.avail_in = static_cast<uInt>(rowsUsed_);
  for (;;) {
    const int status = deflate(&zlib_, flush);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return "cannot compress";
    const bool done = flush == Z_FINISH ? status == Z_STREAM_END : zlib_.avail_in == 0;
    if (zlib_.avail_out == 0 || (done && flush == Z_FINISH)) {
      const size_t data = kChunkDataBytes - zlib_.avail_out;
      if (std::string reason = WriteChunk("IDAT", {compressed_.data(), data}, file); !reason.empty()) return reason;
      zlib_.next_out = compressed_.data();
      zlib_.avail_out = kChunkDataBytes;
    }
    if (done) break;
  }
  rowsUsed_ = 0;
  return {};
}

}  // namespace asg::cli
