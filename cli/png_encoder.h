#pragma once
// PNG output of xbm2bmp: 8-bit RGBA with the colour values of the BMP (no bit
// replication), gap pixels transparent (alpha 0, colour 0) and stored pixels
// opaque, compressed with zlib.

#include <zlib.h>

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "conversion/xbm_converter.h"

namespace asg::cli {

// A byte vector that grows without writing zeros first: its new bytes are
// written right after.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};

class PngEncoder final : public ImageEncoder {
 public:
  // A large picture is compressed in bands of rows, on up to `threads`
  // threads at once; the file's bytes do not depend on the number.
  explicit PngEncoder(unsigned threads = 1);
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;
  ~PngEncoder() override;

  GapPixels gaps() const override { return GapPixels::Marked; }
  std::string Begin(int32_t width, int32_t height, AtomicFileWriter& file) override;
  std::string AddRow(std::span<const uint8_t> row, AtomicFileWriter& file) override;
  std::string End(AtomicFileWriter& file) override;

 private:
  // Filtered rows compressed as one piece of the image's deflate stream:
  // each band but the last ends on a byte boundary, so the pieces join.
  struct Band {
    z_stream zlib{};
    bool zlibReady = false;
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> rows;  // filtered rows: a filter byte, then RGBA
    std::vector<uint8_t> window;  // the last bytes of the band before, which this one may refer to
    std::vector<uint8_t> compressed;
    uLong adler = 0;  // of `rows`
    bool last = false;
    std::future<bool> done;  // false when zlib failed
  };
  static bool Compress(Band& band);
  std::string StartBand(AtomicFileWriter& file);
  std::string FinishOldest(AtomicFileWriter& file);
  std::string WriteChunk(const char (&type)[5], std::span<const uint8_t> data, AtomicFileWriter& file);
  std::string WriteOut(AtomicFileWriter& file);
  void WaitForAll();

  unsigned threads_;
  std::vector<Band> bands_;  // a ring: bands in flight, oldest first from `oldest_`
  size_t oldest_ = 0;
  size_t inFlight_ = 0;
  size_t current_ = 0;  // the band being filled
  uint32_t width_ = 0;
  uLong adler_ = 1;            // of the whole stream's data so far
  std::vector<uint8_t> above_;  // RGBA of the row above, zeros above the top row
  std::vector<uint8_t> out_;    // whole chunks on their way to the file
};

}  // namespace asg::cli
