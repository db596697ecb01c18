#pragma once
// PNG output of xbm2bmp: 8-bit RGBA with the colour values of the BMP (no bit
// replication), gap pixels transparent (alpha 0, colour 0) and stored pixels
// opaque, compressed with zlib.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "conversion/xbm_converter.h"

namespace asg::cli {

class PngEncoder final : public ImageEncoder {
 public:
  PngEncoder() = default;
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;
  ~PngEncoder() override;

  GapPixels gaps() const override { return GapPixels::Marked; }
  std::string Begin(int32_t width, int32_t height, AtomicFileWriter& file) override;
  std::string AddRow(std::span<const uint8_t> row, AtomicFileWriter& file) override;
  std::string End(AtomicFileWriter& file) override;

 private:
  std::string Compress(int flush, AtomicFileWriter& file);
  std::string WriteChunk(const char (&type)[5], std::span<const uint8_t> data, AtomicFileWriter& file);

  z_stream zlib_{};
  bool zlibReady_ = false;
  uint32_t width_ = 0;
  std::vector<uint8_t> rows_;  // filtered rows waiting for the compressor: a filter byte, then RGBA
  size_t rowsUsed_ = 0;
  std::vector<uint8_t> above_;       // RGBA of the row above, zeros above the top row
  std::vector<uint8_t> compressed_;  // the compressor's output for the next IDAT chunk
  std::vector<uint8_t> out_;         // whole chunks on their way to the file
};

}  // namespace asg::cli
