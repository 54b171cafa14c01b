/*
 * Encodes packed 8-bit RGB rows with libpng into an OutputFile, which puts the picture under its
 * name at Commit. A failed write becomes a libpng error, and libpng errors jump back to the setjmp
 * in WritePng, where the encoder is freed and the reason returned.
 */
#include "output/png_writer.h"

#include <png.h>

#include "output/output_file.h"

namespace output {

namespace {

// libpng's faults come back as a false result; the file's own problem says
// why, so libpng prints nothing.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
  // png_error does not return: it ends in QuietError's jump.
  if (!static_cast<OutputFile*>(png_get_io_ptr(png))->Write(data, size)) png_error(png, "write");
}
// Flushing is left to Commit.
void FlushNothing(png_structp) {}

}  // namespace

bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string* problem) {
  OutputFile out(path);
  auto done = [&](const std::string& why) {
    if (problem != nullptr) *problem = why;
    return why.empty();
  };
  if (!out.ok()) return done(out.problem());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &QuietWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A null png leaves info null too, so setjmp is not reached with it. Later libpng errors arrive
  // here a second time, and returning without Commit lets the OutputFile remove its temporary
  // file.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return done(out.problem().empty() ? "the picture could not be encoded" : out.problem());
  }
  png_set_write_fn(png, &out, &WriteBytes, &FlushNothing);
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result can be ignored, as a failure leaves its reason in problem().
  out.Commit();
  return done(out.problem());
}

}  // namespace output
