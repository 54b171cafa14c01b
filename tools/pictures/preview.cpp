// corvaxil_preview_pictures OUTPUT_DIR: PNG previews of the pictures as the
// generators make them now, seen roughly the way the scenes show them: the
// planes through their palettes, text set with the glyph tables, the embossed
// logo under a moving light and both tunnels. The scenes here are sketches
// for judging the pictures, not the show's own routines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/tables.h"
#include "assets/texts.h"
#include "pictures.h"
#include "png_file.h"

namespace {

using pictures::RgbImage;
using Plane = assets::PlaneBytes;
using Palette = assets::PaletteBytes;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Made {
  Plane a{}, b{}, f{};
  Palette violet{}, amber{}, emboss{}, object{};
};

// Matches the generated files to their buffers by name. Each file is copied whole, so its buffer
// must be at least as long; a buffer whose name does not turn up stays zero.
Made Make() {
  Made made;
  for (const pictures::DataFile& file : pictures::MakePictures(pictures::DefaultSources())) {
    const std::pair<const char*, std::uint8_t*> targets[] = {
        {"plane_a.bin", made.a.data()},      {"plane_b.bin", made.b.data()},
        {"plane_f.bin", made.f.data()},      {"violet.pal", made.violet.data()},
        {"amber.pal", made.amber.data()},    {"emboss.pal", made.emboss.data()},
        {"object.pal", made.object.data()},
    };
    for (const auto& [name, target] : targets) {
      if (file.name == name) {
        std::copy(file.bytes.begin(), file.bytes.end(), target);
      }
    }
  }
  return made;
}

Palette GreyRamp() {
  Palette p{};
  for (int i = 0; i < 768; ++i) {
    // i / 3 is the palette entry, the same for its three channels, and the shift brings 0..255
    // down to the palette's 0..63: entry 200 gets level 50.
    p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 3) >> 2);
  }
  return p;
}

std::uint8_t Pixel(const Plane& plane, int x, int y) {
  // There is no range check here, unlike in Read, so callers must keep x and y on the plane.
  return plane[static_cast<std::size_t>(y * kWidth + x)];
}

// Linear offsets as the show's kernels use them: outside the plane reads 0.
int Read(const Plane& plane, int offset) {
  // Only the ends of the plane are checked: the pixel right of column 319 is column 0 of the next
  // row.
  return offset < 0 || offset >= assets::kPlaneBytes ? 0 : plane[static_cast<std::size_t>(offset)];
}

// Rows first..last of a plane through a palette, each pixel a square block.
RgbImage ShowRows(const Plane& plane, const Palette& palette, int first, int last, int scale) {
  RgbImage image{kWidth * scale, (last - first + 1) * scale, {}};
  image.rgb.resize(static_cast<std::size_t>(image.width * image.height * 3));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int v = Pixel(plane, x / scale, first + y / scale);
      for (int c = 0; c < 3; ++c) {
        // Stretches palette levels to full bytes: 63 becomes 255 and 32 becomes 129.
        image.rgb[static_cast<std::size_t>((y * image.width + x) * 3 + c)] =
            static_cast<std::uint8_t>(palette[static_cast<std::size_t>(3 * v + c)] * 255 / 63);
      }
    }
  }
  return image;
}

RgbImage Show(const Plane& plane, const Palette& palette, int scale = 2) {
  return ShowRows(plane, palette, 0, kHeight - 1, scale);
}

// Sets images one above another, left-aligned. The first pass finds the widest image and the total
// height; the grey fill then shows through in the 4-row gap under each image and to the right of
// narrower ones.
RgbImage Stack(const std::vector<RgbImage>& images) {
  RgbImage out{0, 0, {}};
  for (const RgbImage& image : images) {
    out.width = std::max(out.width, image.width);
    out.height += image.height + 4;
  }
  out.rgb.assign(static_cast<std::size_t>(out.width * out.height * 3), 90);
  int top = 0;
  for (const RgbImage& image : images) {
    for (int y = 0; y < image.height; ++y) {
      std::copy_n(image.rgb.begin() + y * image.width * 3, image.width * 3,
                  out.rgb.begin() + ((top + y) * out.width) * 3);
    }
    top += image.height + 4;
  }
  return out;
}

// The start-up softening of the glyph sheet: each empty pixel takes the
// mean of its eight neighbours.
Plane Soften(const Plane& source) {
  // Writing to a second plane makes every mean come from the unsoftened sheet, so the soft edge is
  // one pixel wide and does not spread along the scan.
  Plane out{};
  for (int i = 0; i < assets::kPlaneBytes; ++i) {
    const int v = source[static_cast<std::size_t>(i)];
    const int sum = Read(source, i + 1) + Read(source, i - 1) + Read(source, i + 320) +
                    Read(source, i - 320) + Read(source, i + 321) + Read(source, i - 321) +
                    Read(source, i + 319) + Read(source, i - 319);
    // Inked pixels keep their value. An empty one with three white neighbours gets 765 >> 3 = 95.
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v != 0 ? v : sum >> 3);
  }
  return out;
}

// Copies glyph rectangles from the sheet, as the text blitter does.
void SetText(std::string_view text, const Plane& sheet, Plane& destination, int x, int y) {
  int pen = y * kWidth + x;
  for (const char c : text) {
    // A backslash ends the text, and nothing after it is drawn.
    if (c == '\\') {
      break;
    }
    if (c == ' ') {
      pen += 20;
      continue;
    }
    // Small letters take table entries 0..25 and capitals 26..51; "W" is 48, the rectangle that
    // holds "97". Other characters, apart from the space and backslash handled above, have no
    // entry of their own.
    const int index = c > 0x60 ? c - 'a' : 26 + c - 'A';
    const assets::GlyphEntry& g = assets::GlyphTables[static_cast<std::size_t>(index)];
    const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(g.band)];
    for (int r = 0; r < band.end - band.top; ++r) {
      for (int k = 0; k < g.right - g.left; ++k) {
        // Copies the whole rectangle, black included, so a glyph overwrites what lay under it. The
        // band's drop moves its rows down from the pen, and nothing is clipped: the text has to
        // fit on the page.
        destination[static_cast<std::size_t>(pen + (band.drop + r) * kWidth + k)] =
            sheet[static_cast<std::size_t>((band.top + r) * kWidth + g.left + k)];
      }
    }
    pen += g.right - g.left;
  }
}

struct Line {
  std::string_view text;
  int x, y;
};

Plane Page(const Plane& sheet, std::initializer_list<Line> lines) {
  Plane page{};
  for (const Line& line : lines) {
    SetText(line.text, sheet, page, line.x, line.y);
  }
  return page;
}

// The marble tile spread over the whole plane.
Plane Tiled(const Plane& texture) {
  Plane out{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The tile is 90 by 90, from column 0 and row 90 of the texture: screen pixel (100, 100)
      // reads texel (10, 100).
      out[static_cast<std::size_t>(y * kWidth + x)] = Pixel(texture, x % 90, 90 + y % 90);
    }
  }
  return out;
}

// In-place mean of left, centre, below and above over rows 1..198.
void BlurWithCentre(Plane& p) {
  // The left and upper neighbours are already blurred when they are read, so the result trails to
  // the right and downward. Zeroing column 319 also gives column 0 of the next row a dark left
  // neighbour, as the offsets are linear.
  for (int i = 320; i < 63680; ++i) {
    p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
        i % 320 == 319 ? 0 : (Read(p, i - 1) + Read(p, i) + Read(p, i + 320) + Read(p, i - 320)) >> 2);
  }
}

// The emboss light's height map: the doubled texture with the logo raised.
Plane EmbossHeights(const Made& made) {
  // Softened first, so that the logo's edges rise in steps and not from 0 to full height at once.
  const Plane sheet = Soften(made.a);
  Plane heights = Tiled(made.b);
  for (auto& v : heights) {
    v = static_cast<std::uint8_t>((v << 1) & 0xFF);
  }
  // Rows 74..125 take the sheet's rows 148..199, 74 rows further down, which brings the logo from
  // rows 151..192 to 77..118. Doubling within a byte turns white 255 into 254.
  for (int p = 23680; p < 40320; ++p) {
    const auto s = static_cast<std::uint8_t>((2 * sheet[static_cast<std::size_t>(p + 23680)]) & 0xFF);
    // The maximum lets the marble show wherever it stands higher than the sheet.
    heights[static_cast<std::size_t>(p)] = std::max(heights[static_cast<std::size_t>(p)], s);
  }
  // Two passes spread the steep edges over more pixels, and Light sees slopes only as differences
  // between neighbours.
  BlurWithCentre(heights);
  BlurWithCentre(heights);
  return heights;
}

// Lights a height map by bending the lookup into a square light spot: the slope at a pixel is
// added to its offset from the light, so slopes facing one way look nearer to it and those facing
// the other way look farther. The outermost rows and columns stay black, as they lack a neighbour
// on one side.
Plane Light(const Plane& heights, int light_x, int light_y, const Plane* overlay) {
  Plane out{};
  for (int y = 1; y < 199; ++y) {
    for (int x = 1; x < 319; ++x) {
      const int gx = Pixel(heights, x + 1, y) - Pixel(heights, x - 1, y);
      const int gy = Pixel(heights, x, y + 1) - Pixel(heights, x, y - 1);
      const int a = std::abs(gx + light_x - x);
      const int b = std::abs(gy + light_y + 1 - y);
      // Brightness falls off to zero 110 units away on either axis. At the spot's middle it is 110
      // * 110 >> 6 = 189.
      int v = ((a <= 110 ? 110 - a : 0) * (b <= 110 ? 110 - b : 0)) >> 6;
      if (overlay != nullptr && Pixel(*overlay, x, y) != 0) {
        // The overlay adds to the light but stops at 250, so white text is 250 wherever the light
        // stands, while its softened edges still vary with it.
        v = std::min(250, v + Pixel(*overlay, x, y));
      }
      out[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(v);
    }
  }
  return out;
}

// Polar coordinates of a screen pixel round the centre: distance index and
// the texture column of its angle (0 straight below, rising to the right).
struct Polar {
  int distance;
  int column;
};

Polar PolarOf(int x, int y, int angle_scroll) {
  const double dx = x - 159.5;
  // The centre lies between pixels, so dx and dy are never zero and the distance index starts at
  // 1; the screen's corners give 188.
  const double dy = y - 99.5;
  // With dx as the first argument the angle is measured from straight down. The factor makes a
  // full turn 720 steps, and the shift below leaves 180 columns: straight right is 180 steps,
  // column 45.
  double angle = std::atan2(dx, dy) * 360 / std::numbers::pi;
  if (angle < 0) {
    angle += 720;
  }
  int column = (static_cast<int>(angle) >> 2) + angle_scroll;
  // For an angle_scroll in 5..184, as Ring and Tunnel pass it, one subtraction is enough to keep
  // the column in 5..184: 179 + 184 = 363 becomes 183.
  if (column >= 185) {
    column -= 180;
  }
  return {std::min(189, static_cast<int>(std::hypot(dx, dy)) + 1), column};
}

// Mean of the eight neighbours, centre left out, worked in place so that later pixels read earlier
// results. Ring leaves columns 69 and 250 black, so darkness seeps into the window from both
// sides.
void Blur8Window(Plane& p) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 70; x < 250; ++x) {
      const int i = y * kWidth + x;
      p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
          (Read(p, i - 1) + Read(p, i + 1) + Read(p, i + 320) + Read(p, i + 321) + Read(p, i - 321) +
           Read(p, i - 320) + Read(p, i - 319) + Read(p, i + 319)) >> 3);
    }
  }
}

// The opening ring after a number of frames, turning one column a frame.
Plane Ring(const Plane& texture, int frames) {
  // The plane is kept from frame to frame. Only distances from 48 outward are redrawn, so what
  // lies inside is fed by the blurs alone and the light creeps inward as frames pass.
  Plane frame{};
  int angle_scroll = 100;
  for (int n = 0; n < frames; ++n) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 70; x < 250; ++x) {
        const Polar polar = PolarOf(x, y, angle_scroll);
        if (polar.distance >= 48) {
          // Distance 48 reads row 8, and the window's corners, at distance 134, read row 94.
          frame[static_cast<std::size_t>(y * kWidth + x)] =
              Pixel(texture, polar.column, polar.distance - 40);
        }
      }
    }
    Blur8Window(frame);
    Blur8Window(frame);
    // Steps back one column and wraps from 5 to 184, the range PolarOf needs.
    if (--angle_scroll < 5) {
      angle_scroll += 180;
    }
  }
  Plane shown{};
  // The top and bottom five rows take part in the blur but are not shown.
  for (int y = 5; y < 195; ++y) {
    for (int x = 70; x < 250; ++x) {
      shown[static_cast<std::size_t>(y * kWidth + x)] = Pixel(frame, x, y);
    }
  }
  return shown;
}

// The light tunnel on the tiled texture, moved on by a number of frames.
Plane Tunnel(const Plane& tiled, int frames) {
  // Both scrolls stay in 5..184 for frame counts from zero up, and the depth moves three times as
  // fast as the angle: frame 50 gives 55 and 155.
  const int angle_scroll = frames % 180 + 5;
  const int depth_scroll = (3 * frames) % 180 + 5;
  Plane frame{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Polar polar = PolarOf(x, y, angle_scroll);
      // The middle stays black, which also keeps the divisor below at 10 or more.
      if (polar.distance < 16) {
        continue;
      }
      // Depth goes with the inverse of the distance, which gives the perspective: distance 16
      // reads 160 rows in, distance 100 only 17. The largest sum, 160 + 184 = 344, needs a single
      // wrap.
      int row = 1608 / (polar.distance - 6) + depth_scroll;
      if (row >= 185) {
        row -= 180;
      }
      // Averaging with the distance darkens the tunnel toward its far end in the middle.
      frame[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>((Pixel(tiled, polar.column, row) + polar.distance) >> 1);
    }
  }
  return frame;
}

// The lens flares over a tunnel frame, cut from the picture as loaded and
// strung through the centre by the shared offset, then the frame's blur.
void AddFlares(const Plane& picture, int offset_x, int offset_y, Plane& frame) {
  const auto& flares = assets::FlareTable;
  for (int i = 0; i < assets::kFlareCount; ++i) {
    const int z = flares.field3[static_cast<std::size_t>(i)];
    const int size = flares.field5[static_cast<std::size_t>(i)];
    // Each flare sits at its own multiple of the shared offset, which puts them all on one line
    // through (160, 100). A z of 0 gives -2, so an offset of -30 lands 60 pixels to the other
    // side; z must not be 2000. Taking off half the size centres the flare there.
    const int left = 160 + offset_x * -4000 / (2000 - z) - (size >> 1);
    const int top = 100 + offset_y * -4000 / (2000 - z) - (size >> 1);
    // The first flare is cut from a place of its own, 41 by 38 pixels, though it is still centred
    // by the table's size. The others are 70 rows high and as wide as their size.
    const bool glow = i == 0;
    const int source_left = glow ? 247 : flares.field4[static_cast<std::size_t>(i)];
    const int source_top = glow ? 44 : 90;
    for (int r = 0; r < (glow ? 38 : 70); ++r) {
      for (int c = 0; c < (glow ? 41 : size); ++c) {
        const int x = left + c;
        const int y = top + r;
        // Flares may hang over the screen's edge, so each pixel is clipped by itself; without the
        // column test it would wrap into a neighbouring row.
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
          auto& target = frame[static_cast<std::size_t>(y * kWidth + x)];
          // Light adds up and stops at 255, so black parts of the cut-out leave the tunnel as it
          // was.
          target = static_cast<std::uint8_t>(
              std::min(255, target + Pixel(picture, source_left + c, source_top + r)));
        }
      }
    }
  }
  // The blur comes after all the flares, so they soften together with the tunnel. It runs in place
  // and leaves the centre pixel out of the mean.
  for (int i = 0; i < assets::kPlaneBytes; ++i) {
    frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
        (Read(frame, i + 1) + Read(frame, i - 1) + Read(frame, i + 320) + Read(frame, i - 320)) >> 2);
  }
}

Plane FlareFrame(const Plane& picture, int frames, int offset_x, int offset_y) {
  Plane frame = Tunnel(Tiled(picture), frames);
  AddFlares(picture, offset_x, offset_y, frame);
  return frame;
}

// One band of 24 rows for each palette, in the order given, with every entry two pixels wide: 256
// entries fill the 512 columns.
RgbImage PaletteStrips(const std::vector<const Palette*>& palettes) {
  RgbImage image{512, static_cast<int>(palettes.size()) * 24, {}};
  image.rgb.resize(static_cast<std::size_t>(image.width * image.height * 3));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Palette& p = *palettes[static_cast<std::size_t>(y / 24)];
      for (int c = 0; c < 3; ++c) {
        image.rgb[static_cast<std::size_t>((y * image.width + x) * 3 + c)] =
            static_cast<std::uint8_t>(p[static_cast<std::size_t>(3 * (x / 2) + c)] * 255 / 63);
      }
    }
  }
  return image;
}

void Write(const std::filesystem::path& directory, const char* name, const RgbImage& image) {
  pictures::WritePng((directory / name).string(), image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvaxil_preview_pictures OUTPUT_DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    // Makes the directory if needed, parents included; one that already exists is no error.
    std::filesystem::create_directories(dir);
    const Made made = Make();
    const Palette grey = GreyRamp();
    const Plane sheet = Soften(made.a);
    using namespace assets;

    Write(dir, "plane_a.png", Show(sheet, grey, 3));
    Write(dir, "glyphs.png", Stack({ShowRows(sheet, grey, 3, 82, 4), ShowRows(sheet, grey, 81, 149, 4)}));
    Write(dir, "plane_b.png", Stack({Show(made.b, made.amber, 3), Show(made.b, grey, 3)}));
    Plane dome = made.f;
    for (int y = 0; y < 100; ++y) {
      // The generated picture holds only rows 0..99. Row 99 is copied to 100 and row 0 to 199,
      // which closes the disc without a seam.
      std::copy_n(dome.begin() + y * kWidth, kWidth, dome.begin() + (199 - y) * kWidth);
    }
    Write(dir, "plane_f.png", Show(dome, made.object, 3));
    Write(dir, "palettes.png",
          PaletteStrips({&made.violet, &made.amber, &made.emboss, &made.object, &grey}));

    Write(dir, "titles.png",
          Stack({Show(Page(sheet, {{kTitleFirst, 130, 80}}), grey),
                 Show(Page(sheet, {{kTitlePresentedAt, 34, 80}}), grey),
                 Show(Page(sheet, {{kTitleParty, 40, 80}}), grey)}));
    Write(dir, "lines.png",
          Stack({ShowRows(Page(sheet, {{kTitlePresentedAt, 34, 80}}), grey, 76, 122, 4),
                 ShowRows(Page(sheet, {{kTitleParty, 40, 80}}), grey, 76, 122, 4),
                 ShowRows(Page(sheet, {{kCreditModelling, 44, 60}}), grey, 56, 102, 4),
                 ShowRows(Page(sheet, {{kCreditModellers, 20, 100}}), grey, 96, 142, 4)}));
    Write(dir, "credits.png",
          Stack({Show(Page(sheet, {{kCreditCode, 20, 80}}), grey),
                 Show(Page(sheet, {{kCreditMusic, 32, 80}}), grey),
                 Show(Page(sheet, {{kCreditDesign, 64, 60}, {kCreditDesigner, 82, 100}}), grey),
                 Show(Page(sheet, {{kCreditModelling, 44, 60}, {kCreditModellers, 20, 100}}), grey)}));
    Write(dir, "greetings.png",
          Stack({Show(Page(sheet, {{kGreetGreetings, 74, 60}, {kGreetTo, 140, 100}}), grey),
                 Show(Page(sheet, {{kGreetGebundira, 70, 20}, {kGreetMebuko, 90, 60},
                                   {kGreetDorkuz, 100, 100}, {kGreetSinovet, 95, 140}}), grey),
                 Show(Page(sheet, {{kGreetGundaf, 90, 20}, {kGreetKdt, 128, 60},
                                   {kGreetOzmu, 120, 100}, {kGreetNubemsa, 80, 140}}), grey),
                 Show(Page(sheet, {{kGreetTefi, 134, 80}}), grey)}));

    // The height map does not depend on the light, so one serves all three light positions; the
    // last picture shows the map itself in grey.
    const Plane heights = EmbossHeights(made);
    const Plane presents = Page(sheet, {{kPresents, 80, 80}});
    Write(dir, "emboss.png",
          Stack({Show(Light(heights, 160, 140, &presents), made.emboss),
                 Show(Light(heights, 60, 80, nullptr), made.emboss),
                 Show(Light(heights, 250, 120, nullptr), made.emboss),
                 Show(heights, grey)}));
    Write(dir, "ring.png", Stack({Show(Ring(made.b, 1), made.amber), Show(Ring(made.b, 60), made.amber)}));
    // Tunnel reads columns and rows up to 184, beyond the single 90-pixel tile, so it needs the
    // spread-out plane and not the picture as loaded.
    const Plane tiled = Tiled(made.b);
    Write(dir, "tunnel.png", Stack({Show(Tunnel(tiled, 0), made.violet), Show(Tunnel(tiled, 50), made.amber),
                                    Show(tiled, grey)}));
    // Rows 0..179 hold exactly two tiles one above the other, which puts the join at row 90 in
    // plain view.
    Write(dir, "tile.png", ShowRows(tiled, grey, 0, 179, 3));
    Write(dir, "flares.png", Stack({Show(FlareFrame(made.b, 20, 0, -30), made.violet),
                                    Show(FlareFrame(made.b, 90, -45, 20), made.amber)}));
  } catch (const std::exception& e) {
    // Previews written before the failure stay in the directory.
    std::fprintf(stderr, "corvaxil_preview_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
