/*
 * Decodes a PNG held in memory with libpng's two-step simplified read, header first and then
 * pixels, and returns a picture of size 0 by 0 without bytes if either step fails.
 */
#include "support/png_reader.h"

#include <png.h>

namespace host_tests {

RgbPicture ReadPngAsRgb(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbPicture picture;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb = std::move(rgb);
  return picture;
}

}  // namespace host_tests
