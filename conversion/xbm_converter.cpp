#include "conversion/xbm_converter.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "conversion/xbm_decoder.h"

namespace asg {
namespace {

// The image goes out a piece of rows at a time, bottom row first, through a
// buffer that stays in the processor's cache.
constexpr size_t kPieceBytes = 256 * 1024;
// The pages of the input read so far are given back after every so many bytes
// of output: often enough that a large input is never held whole, seldom
// enough that a sprite of a few megabytes does not pay for it.
constexpr uint64_t kReleaseInputEvery = 8 << 20;
// A file this small is read whole, header and all, in one read.
constexpr uint64_t kReadWholeUpTo = 64 * 1024;

Outcome NoPixels(int32_t width, int32_t height) {
  return Outcome::Skipped("no pixels (" + std::to_string(width) + "x" + std::to_string(height) + "), not written");
}

Outcome OutOfMemory() { return Outcome::Failed(Outcome::Subject::Input, "out of memory"); }

// An empty string, or why the folder of `output` is missing and cannot be made.
std::string MakeFolderOf(const std::filesystem::path& output) {
  std::error_code ec;
  if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ec);
  return ec ? "cannot create its folder: " + ec.message() : std::string();
}

}  // namespace

Outcome WriteBmpFile(const BmpImage& image, const std::filesystem::path& output, const OutputOptions& options) {
  if (!image.HasPixels()) return NoPixels(image.width(), image.height());
  std::string reason = WriteFileAtomically(output, image.bytes(), options.flush, options.temporaryNames);
  if (!reason.empty()) return Outcome::Failed(Outcome::Subject::Output, std::move(reason));
  return Outcome::Converted();
}

// Header first: a large file refused on its header costs its first 64
// bytes, whatever its size; then only the part of it that decoding reads.
Outcome XbmConverter::Load(const std::filesystem::path& input) {
  input_.Clear();
  InputFile file;
  if (std::string reason = file.Open(input); !reason.empty()) return InputFailed(std::move(reason));
  if (file.size() <= kReadWholeUpTo) {  // one read instead of two
    if (std::string reason = input_.Load(file, file.size()); !reason.empty()) return InputFailed(std::move(reason));
    const std::span<const uint8_t> bytes = input_.bytes();
    const XbmResult verdict = CheckXbmHeader(bytes.first(std::min<size_t>(bytes.size(), kXbmHeaderBytes)), bytes.size());
    return verdict.ok() ? Outcome::Converted() : InputFailed(verdict.reason);
  }
  uint8_t head[kXbmHeaderBytes];
  const size_t headBytes = static_cast<size_t>(std::min<uint64_t>(file.size(), kXbmHeaderBytes));
  if (std::string reason = file.ReadAt(0, {head, headBytes}); !reason.empty()) return InputFailed(std::move(reason));
  const XbmResult verdict = CheckXbmHeader({head, headBytes}, file.size());
  if (!verdict.ok()) return InputFailed(verdict.reason);
  if (std::string reason = input_.Load(file, XbmBytesRead(verdict.header, file.size())); !reason.empty()) {
    return InputFailed(std::move(reason));
  }
  return Outcome::Converted();
}

// An input cut short by another program while it was read is reported as
// that, before anything else: its other faults may be the lost bytes'.
Outcome XbmConverter::InputFailed(std::string reason) const {
  if (!input_.Intact()) reason = "changed by another program while being read";
  return Outcome::Failed(Outcome::Subject::Input, std::move(reason));
}

// A damaged input is reported as such, whatever became of the output.
Outcome XbmConverter::OutputFailed(XbmRowDecoder& decoder, std::string reason) const {
  if (!input_.Intact() || !decoder.CheckAllRows()) return InputFailed(decoder.result().reason);
  return Outcome::Failed(Outcome::Subject::Output, std::move(reason));
}

Outcome XbmConverter::Decode(const std::filesystem::path& input, BmpImage& image) {
  Outcome outcome;
  try {
    outcome = Load(input);
    if (!outcome.failed()) {
      const XbmResult decoded = DecodeXbm(input_.bytes(), image);
      if (!decoded.ok() || !input_.Intact()) outcome = InputFailed(decoded.reason);
    }
  } catch (const std::bad_alloc&) {
    outcome = OutOfMemory();
  }
  if (outcome.failed()) image.Clear();
  input_.Clear();
  return outcome;
}

Outcome XbmConverter::Convert(const std::filesystem::path& input, const std::filesystem::path& output,
                              const OutputOptions& options) {
  return Convert(input, output, options, nullptr);
}

Outcome XbmConverter::Convert(const std::filesystem::path& input, const std::filesystem::path& output,
                              const OutputOptions& options, ImageEncoder& encoder) {
  return Convert(input, output, options, &encoder);
}

Outcome XbmConverter::Convert(const std::filesystem::path& input, const std::filesystem::path& output,
                              const OutputOptions& options, ImageEncoder* encoder) {
  Outcome outcome;
  try {
    outcome = Load(input);
    if (!outcome.failed()) {
      XbmRowDecoder decoder(input_.bytes());
      const XbmHeader& header = decoder.result().header;
      if (!decoder.result().ok()) {
        outcome = InputFailed(decoder.result().reason);
      } else if (header.width == 0 || header.height == 0) {
        // Skip-run rows of Width 0 still have their table and first words.
        outcome = decoder.CheckAllRows() && input_.Intact() ? NoPixels(header.width, header.height)
                                                            : InputFailed(decoder.result().reason);
      } else {
        AtomicFileWriter file(options.flush, options.temporaryNames);
        std::string reason;
        if (options.makeFolders && output.parent_path() != folderMade_) {
          reason = MakeFolderOf(output);
          if (reason.empty()) folderMade_ = output.parent_path();
        }
        if (reason.empty()) reason = file.Create(output);
        if (!reason.empty()) {
          outcome = OutputFailed(decoder, std::move(reason));
        } else {
          outcome = encoder ? EncodeRows(decoder, file, *encoder) : WriteRows(decoder, file);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    outcome = OutOfMemory();
  }
  input_.Clear();
  return outcome;
}

// Writes the whole image into `file` and commits it; a damaged row stops the
// writing, and the writer dropped then leaves nothing behind.
Outcome XbmConverter::WriteRows(XbmRowDecoder& decoder, AtomicFileWriter& file) {
  const uint64_t rowBytes = decoder.rowBytes();
  const XbmHeader& header = decoder.result().header;
  piece_.resize(static_cast<size_t>(
      std::min<uint64_t>(decoder.imageBytes(), std::max<uint64_t>(kPieceBytes, kBmpHeaderBytes + rowBytes))));
  WriteBmpHeader(std::span<uint8_t, kBmpHeaderBytes>(piece_.data(), kBmpHeaderBytes), header.width, header.height);
  size_t used = kBmpHeaderBytes;
  uint64_t sinceRelease = 0;
  for (uint32_t row = 0; row < decoder.height();) {
    const uint32_t count =
        static_cast<uint32_t>(std::min<uint64_t>(decoder.height() - row, (piece_.size() - used) / rowBytes));
    if (!decoder.DecodeRows(row, count, piece_.data() + used)) return InputFailed(decoder.result().reason);
    used += static_cast<size_t>(count * rowBytes);
    row += count;
    if (piece_.size() - used < rowBytes || row == decoder.height()) {
      if (std::string reason = file.Write({piece_.data(), used}); !reason.empty()) {
        return OutputFailed(decoder, std::move(reason));
      }
      if ((sinceRelease += used) >= kReleaseInputEvery) {
        input_.ReleasePages();
        sinceRelease = 0;
      }
      used = 0;
    }
  }
  if (!input_.Intact()) return InputFailed({});
  if (std::string reason = file.Commit(); !reason.empty()) return OutputFailed(decoder, std::move(reason));
  return Outcome::Converted();
}

// Hands the rows to the encoder top row first: pieces of rows are decoded
// from the top of the picture down, each in BMP order (its bottom row first).
Outcome XbmConverter::EncodeRows(XbmRowDecoder& decoder, AtomicFileWriter& file, ImageEncoder& encoder) {
  const uint32_t rowBytes = decoder.rowBytes();
  const XbmHeader& header = decoder.result().header;
  const uint32_t pieceRows = static_cast<uint32_t>(std::clamp<uint64_t>(kPieceBytes / rowBytes, 1, decoder.height()));
  piece_.resize(size_t{pieceRows} * rowBytes);
  if (std::string reason = encoder.Begin(header.width, header.height, file); !reason.empty()) {
    return OutputFailed(decoder, std::move(reason));
  }
  uint64_t sinceRelease = 0;
  for (uint32_t above = decoder.height(); above > 0;) {  // BMP rows not yet handed over: 0 .. above - 1
    const uint32_t count = std::min(pieceRows, above);
    above -= count;
    if (!decoder.DecodeRows(above, count, piece_.data(), encoder.gaps())) {
      return InputFailed(decoder.result().reason);
    }
    for (uint32_t i = count; i-- > 0;) {
      std::string reason = encoder.AddRow({piece_.data() + size_t{i} * rowBytes, rowBytes}, file);
      if (!reason.empty()) return OutputFailed(decoder, std::move(reason));
    }
    if ((sinceRelease += uint64_t{count} * rowBytes) >= kReleaseInputEvery) {
      input_.ReleasePages();
      sinceRelease = 0;
    }
  }
  if (!input_.Intact()) return InputFailed({});
  if (std::string reason = encoder.End(file); !reason.empty()) return OutputFailed(decoder, std::move(reason));
  if (std::string reason = file.Commit(); !reason.empty()) return OutputFailed(decoder, std::move(reason));
  return Outcome::Converted();
}

}  // namespace asg
