/*
 * Encodes an indexed picture into memory with libpng, then writes the bytes out through an
 * OutputFile. EncodePng gives libpng a vector as its destination and turns a libpng error into an
 * empty result, which WriteEncoded takes as failure before it opens the file. WritePng chains the
 * two.
 */
#include "output/png_writer.h"

#include <png.h>

#include "output/output_file.h"

namespace output {

namespace {

// libpng's faults come back as an empty result, and libpng prints nothing.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Given no flush callback, libpng would install its own, which takes the vector for a stdio FILE.
void FlushNothing(png_structp) {}

}  // namespace

std::vector<std::uint8_t> EncodePng(const IndexedPicture& picture) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &QuietWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A libpng error below jumps back here with 1, so this one branch frees both structs whether
  // creation or encoding failed.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  out.reserve(picture.pixels.size() / 2);
  png_set_write_fn(png, &out, &Append, &FlushNothing);
  png_set_compression_level(png, 4);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  // libpng reads width bytes from each row pointer, so pixels must hold at least width * height of
  // them.
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool WriteEncoded(const std::string& path, std::span<const std::uint8_t> png, std::string* problem) {
  if (png.empty()) {
    if (problem != nullptr) *problem = "the picture could not be encoded";
    return false;
  }
  OutputFile out(path);
  out.Write(png.data(), png.size());
  out.Commit();
  // On success this empties the caller's string.
  if (problem != nullptr) *problem = out.problem();
  return out.problem().empty();
}

bool WritePng(const std::string& path, const IndexedPicture& picture, std::string* problem) {
  return WriteEncoded(path, EncodePng(picture), problem);
}

}  // namespace output
