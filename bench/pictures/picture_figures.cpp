// picture_figures FRAMES_DIR TRACE [PLANE_A]: the figures of the show's pictures.
//
// Frames are the PNGs of `corvaxil --headless --frames`, named by retrace;
// the trace's `enter` lines say which scene each retrace belongs to and its
// `frame` lines give the retrace's tick and CRC (a retrace that repeats the
// one before it is skipped). Scenes without frames in FRAMES_DIR are left out.
//
// - Morph object: every pixel of the scene's frames is black (the texture's
//   outside), the background (colours 192..255 of the object palette) or the
//   object. Black pixels can only come from the object: the background has
//   none once the first frame is shown. The object's pixels are turned back
//   into palette indices through this program's palette: in each frame with
//   the object in view, their 5th and 95th percentiles and the share at 165
//   or above, the median over those frames, and the share of all their
//   pixels in each tenth of the ramp 11..182. Three figures read colours
//   alone, so they hold for any version's palette whose object colours stay
//   out of the background ramp (luma is 0.299 R + 0.587 G + 0.114 B over
//   8-bit channels, 0..255):
//   - dark share: the object's pixels darker than luma 50, as a share of the
//     object, median over the frames once the object has slid in (the 50th
//     new picture of the scene on);
//   - sparkles: object pixels of luma 128 or more whose eight neighbours,
//     object or background, are all at least 64 darker; the mean count a
//     frame and the most in one, over every frame drawn over the background;
//   - screen share: the object's pixels over the 64,000 of the screen,
//     median over the frames once the object has slid in.
// - Light tunnel runs: brightness of a pixel is its brightest channel over
//   full scale; per frame, the value that the brightest 2 % reach and the one
//   the darkest 10 % stay under. Local detail: per frame, the mean absolute
//   difference between a pixel's brightness (0..255) and the mean of its
//   7 x 7 neighbourhood, over the pixels whose neighbourhood holds no black
//   pixel (the hole and its edge stay out); the median over the frames. A
//   wall that smears into soft washes has little, one of crisp ridges much.
// - Opening tunnel: the window's four corners (12 x 12 pixels inside each),
//   where the ring reads the picture's first tile rows; the brightest pixel
//   and the mean over the scene.
//   The ring name's widest empty arc: around the centre (159.5, 99.5), every
//   whole degree of the turn whose pixels 52 to 88 pixels out (the name's
//   letters, inside the window) all stay below half of full scale is
//   empty; the widest run of empty degrees, the median over the frames.
// - First light tunnel run, shimmer at the hole: pixels 16 to 40 pixels from
//   the centre (the hole ends at 16), the mean absolute change of their
//   brightness (grey levels 0..255) from one new picture to the next, the
//   median over the pairs. Only pictures with the violet palette at rest
//   count: from 100 ticks after the run starts (its fade from grey is over)
//   up to its fade position, so every change is the picture's own. The same
//   change over the pixels 40 or more pixels from the centre is the walls'
//   motion: how much of the wall visibly streams past.
// - Title logo: the share of ink (255) in its box, rows 151..192, columns
//   5..313 of the carried glyph plane.
// - Glyph sheet: the stems' weight, the widths of the ink runs across the
//   middle of the x-height of h i l m n u in the carried sheet; and how open
//   the closed counters of e a g B & 9 stay once softened: the black pixels
//   inside them that no black path joins to their rectangle's edge.
// - Texts: every text the show draws, set with the glyph tables on the
//   glyph sheet as the show prepares it. The white between neighbouring
//   letters is weighed as the eye does, not by their boxes: in each row of
//   the x-height band (rows 9..30 below the pen) the empty columns between
//   their visible pixels, at most 6, and the mean of those; per text, the
//   spread of that white from pair to pair.
//
// PLANE_A is a glyph plane file (data/plane_a.bin of any version) for the
// logo and the texts; without it, the one this program carries.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/assets.h"
#include "assets/tables.h"
#include "assets/texts.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPixels = kWidth * kHeight;

struct Retrace {
  std::uint64_t index;
  std::uint64_t tick;
  std::uint16_t position;
};

struct Scene {
  std::string name;
  std::uint64_t first_tick;
  std::uint64_t end_tick;  // exclusive
  std::vector<Retrace> retraces;  // new pictures only
};

std::vector<Scene> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  std::vector<Scene> scenes;
  std::string line, last_crc;
  std::uint16_t position = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::uint64_t tick = 0;
    std::string kind;
    fields >> tick >> kind;
    if (kind == "enter") {
      std::string name;
      fields >> name;
      if (!scenes.empty()) scenes.back().end_tick = tick;
      scenes.push_back({name, tick, ~0ull, {}});
    } else if (kind == "pos") {
      std::string hex;
      fields >> hex;
      position = static_cast<std::uint16_t>(std::stoul(hex, nullptr, 16));
    } else if (kind == "frame" && !scenes.empty()) {
      std::uint64_t index = 0;
      std::string crc;
      fields >> index >> crc;
      if (crc != last_crc) scenes.back().retraces.push_back({index, tick, position});
      last_crc = crc;
    } else if (kind == "end" && !scenes.empty()) {
      scenes.back().end_tick = tick;
    }
  }
  return scenes;
}

std::optional<std::vector<std::uint8_t>> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kWidth || image.height != kHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  return rgb;
}

std::string FramePath(const std::string& dir, std::uint64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(index));
  return dir + name;
}

// A frame's 8-bit channels back to the DAC's 6-bit levels, one key a pixel.
int LevelKey(const std::uint8_t* rgb) { return (rgb[0] >> 2) << 12 | (rgb[1] >> 2) << 6 | (rgb[2] >> 2); }
int EntryKey(const assets::PaletteBytes& p, int e) { return p[3 * e] << 12 | p[3 * e + 1] << 6 | p[3 * e + 2]; }

template <typename T>
T Percentile(std::vector<T> values, double share) {
  if (values.empty()) return T{};
  const auto k = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

// The object has slid in from its start beyond the corner by this picture
// of the scene (the first is drawn on black).
constexpr int kSlidIn = 50;
constexpr double kSparkleLuma = 128;
constexpr double kSparkleDrop = 64;

// Bright object pixels whose eight neighbours are all much darker: the
// one-pixel flicker of a map with dots or edges finer than the object's
// triangles can carry.
int Sparkles(const std::vector<double>& luma, const std::vector<bool>& object) {
  int count = 0;
  for (int y = 1; y + 1 < kHeight; ++y) {
    for (int x = 1; x + 1 < kWidth; ++x) {
      const int i = y * kWidth + x;
      const double l = luma[static_cast<std::size_t>(i)];
      if (!object[static_cast<std::size_t>(i)] || l < kSparkleLuma) continue;
      bool alone = true;
      for (const int d : {-kWidth - 1, -kWidth, -kWidth + 1, -1, 1, kWidth - 1, kWidth, kWidth + 1}) {
        alone = alone && luma[static_cast<std::size_t>(i + d)] <= l - kSparkleDrop;
      }
      if (alone) ++count;
    }
  }
  return count;
}

void MorphObject(const std::string& dir, const Scene& scene) {
  const assets::PaletteBytes& palette = assets::ObjectPalette();
  // Object colours: the mean of the ramp entries that show that colour; a
  // colour that the background ramp also shows is taken for background.
  std::map<int, std::pair<double, int>> ramp;
  for (int e = 11; e <= 182; ++e) {
    auto& [sum, count] = ramp[EntryKey(palette, e)];
    sum += e;
    ++count;
  }
  for (int e = 192; e <= 255; ++e) ramp.erase(EntryKey(palette, e));
  std::map<int, double> index_of;
  for (const auto& [key, sum_count] : ramp) {
    if (key != 0) index_of[key] = sum_count.first / sum_count.second;
  }

  std::set<int> background_colours;
  for (int e = 192; e <= 255; ++e) {
    if (EntryKey(palette, e) != 0) background_colours.insert(EntryKey(palette, e));
  }

  int frames = 0, frames_with_black = 0, worst_black = 0, pictures = 0, most_sparkles = 0;
  std::uint64_t worst_frame = 0, most_sparkles_frame = 0;
  long sparkles = 0;
  std::vector<double> low, high, bright_share, dark_share, screen_share;
  std::array<long, 10> tenths{};  // object pixels by tenth of the ramp 11..182, frames with the object in view
  std::vector<double> luma(kPixels);
  std::vector<bool> object(kPixels);
  for (const Retrace& r : scene.retraces) {
    const auto rgb = ReadPng(FramePath(dir, r.index));
    if (!rgb) continue;
    ++pictures;
    int black = 0, background = 0, dark = 0;
    std::vector<double> indices;
    for (int i = 0; i < kPixels; ++i) {
      const std::uint8_t* p = &(*rgb)[3 * static_cast<std::size_t>(i)];
      const int key = LevelKey(p);
      const auto at = static_cast<std::size_t>(i);
      luma[at] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      object[at] = !background_colours.contains(key);
      if (object[at] && luma[at] < 50) ++dark;
      if (key == 0) {
        ++black;
      } else if (const auto found = index_of.find(key); found != index_of.end()) {
        indices.push_back(found->second);
      } else if (!object[at]) {
        ++background;
      }
    }
    if (background == 0) continue;  // the first frame, on black
    ++frames;
    const int sparkles_here = Sparkles(luma, object);
    sparkles += sparkles_here;
    if (sparkles_here > most_sparkles) {
      most_sparkles = sparkles_here;
      most_sparkles_frame = r.index;
    }
    if (pictures >= kSlidIn) {
      const auto covered = static_cast<double>(std::count(object.begin(), object.end(), true));
      if (covered > 0) dark_share.push_back(100.0 * dark / covered);
      screen_share.push_back(100.0 * covered / kPixels);
    }
    if (black >= 5) ++frames_with_black;
    if (black > worst_black) {
      worst_black = black;
      worst_frame = r.index;
    }
    if (indices.size() < 2000) continue;  // the object still sliding in
    low.push_back(Percentile(indices, 0.05));
    high.push_back(Percentile(indices, 0.95));
    for (const double index : indices) ++tenths[std::min<std::size_t>(9, static_cast<std::size_t>((index - 11) * 10 / 172))];
    bright_share.push_back(100.0 * static_cast<double>(std::count_if(indices.begin(), indices.end(),
                                                                     [](double v) { return v >= 165; })) /
                           static_cast<double>(indices.size()));
  }
  if (frames == 0) return;
  std::printf("Morph object: %d frames\n", frames);
  if (worst_black == 0) {
    std::printf("  black pixels inside the object: none in any frame   target 0 in every frame\n");
  } else {
    std::printf("  black pixels inside the object: most %d (frame %06llu), frames with 5 or more: %d"
                "   target 0 in every frame\n",
                worst_black, static_cast<unsigned long long>(worst_frame), frames_with_black);
  }
  std::printf("  object indices in a typical frame (median of %zu frames with the object in view):\n",
              low.size());
  std::printf("    5th percentile %.0f, 95th percentile %.0f   target at most 25 and at least 165\n",
              Percentile(low, 0.5), Percentile(high, 0.5));
  std::printf("    share at 165 or above %.1f %%   target at least 5 %%\n", Percentile(bright_share, 0.5));
  const double in_view = static_cast<double>(std::accumulate(tenths.begin(), tenths.end(), 0L));
  std::printf("    by tenths of the ramp, darkest first (all of those frames):");
  for (const long count : tenths) std::printf(" %.0f", in_view > 0 ? 100.0 * static_cast<double>(count) / in_view : 0.0);
  std::printf(" %%\n");
  std::printf("  darker than luma 50: %.1f %% of the object (median of %zu frames slid in)   target at most 3.5 %%\n",
              Percentile(dark_share, 0.5), dark_share.size());
  std::printf("  sparkles: %.2f a frame, most %d (frame %06llu)   target 0\n", static_cast<double>(sparkles) / frames,
              most_sparkles, static_cast<unsigned long long>(most_sparkles_frame));
  std::printf("  screen share: %.1f %% (median of the frames slid in)   target near 33 %%\n",
              Percentile(screen_share, 0.5));
}

// Mean absolute difference between each pixel's brightness and the mean of
// its 7 x 7 neighbourhood, over the neighbourhoods with no black pixel.
double LocalDetail(const std::vector<int>& brightness) {
  constexpr int kReach = 3, kSide = 2 * kReach + 1;
  // Summed-area tables of the brightness and of the black pixels.
  std::vector<long> sum((kWidth + 1) * (kHeight + 1)), black((kWidth + 1) * (kHeight + 1));
  const auto at = [](int x, int y) { return static_cast<std::size_t>(y * (kWidth + 1) + x); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int b = brightness[static_cast<std::size_t>(y * kWidth + x)];
      sum[at(x + 1, y + 1)] = b + sum[at(x, y + 1)] + sum[at(x + 1, y)] - sum[at(x, y)];
      black[at(x + 1, y + 1)] = (b == 0) + black[at(x, y + 1)] + black[at(x + 1, y)] - black[at(x, y)];
    }
  }
  const auto box = [&](const std::vector<long>& t, int x, int y) {
    return t[at(x + kReach + 1, y + kReach + 1)] - t[at(x - kReach, y + kReach + 1)] -
           t[at(x + kReach + 1, y - kReach)] + t[at(x - kReach, y - kReach)];
  };
  double total = 0;
  long counted = 0;
  for (int y = kReach; y < kHeight - kReach; ++y) {
    for (int x = kReach; x < kWidth - kReach; ++x) {
      if (box(black, x, y) != 0) continue;
      const double mean = static_cast<double>(box(sum, x, y)) / (kSide * kSide);
      total += std::abs(brightness[static_cast<std::size_t>(y * kWidth + x)] - mean);
      ++counted;
    }
  }
  return counted == 0 ? 0 : total / static_cast<double>(counted);
}

void LightTunnel(const std::string& dir, const Scene& scene, int run, std::uint16_t fade_position) {
  struct Half {
    std::vector<double> top, bottom;
  } halves[2];
  std::vector<double> detail;
  std::vector<int> brightness(kPixels);
  for (const Retrace& r : scene.retraces) {
    const auto rgb = ReadPng(FramePath(dir, r.index));
    if (!rgb) continue;
    for (int i = 0; i < kPixels; ++i) {
      const std::uint8_t* p = &(*rgb)[3 * static_cast<std::size_t>(i)];
      brightness[static_cast<std::size_t>(i)] = std::max({p[0], p[1], p[2]});
    }
    Half& half = halves[r.position > fade_position ? 1 : 0];
    half.top.push_back(Percentile(brightness, 0.98) / 2.55);
    half.bottom.push_back(Percentile(brightness, 0.10) / 2.55);
    detail.push_back(LocalDetail(brightness));
  }
  std::vector<double> top = halves[0].top, bottom = halves[0].bottom;
  top.insert(top.end(), halves[1].top.begin(), halves[1].top.end());
  bottom.insert(bottom.end(), halves[1].bottom.begin(), halves[1].bottom.end());
  if (top.empty()) return;
  std::printf("Light tunnel run %d: %zu frames (violet %zu, amber %zu)\n", run, top.size(), halves[0].top.size(),
              halves[1].top.size());
  std::printf("  brightest 2 %% reach %.0f %% (violet %.0f, amber %.0f)   target at least 80 %%\n",
              Percentile(top, 0.5), Percentile(halves[0].top, 0.5), Percentile(halves[1].top, 0.5));
  std::printf("  darkest 10 %% under %.0f %% (violet %.0f, amber %.0f)   target below 20 %%\n",
              Percentile(bottom, 0.5), Percentile(halves[0].bottom, 0.5), Percentile(halves[1].bottom, 0.5));
  std::printf("  local detail %.2f grey levels (median of the frames)\n", Percentile(detail, 0.5));
}

void OpeningTunnelCorners(const std::string& dir, const Scene& scene) {
  constexpr int kBox = 12;
  const int lefts[] = {70, 250 - kBox}, tops[] = {5, 195 - kBox};
  int brightest = 0, frames = 0;
  double sum = 0;
  for (const Retrace& r : scene.retraces) {
    const auto rgb = ReadPng(FramePath(dir, r.index));
    if (!rgb) continue;
    ++frames;
    for (const int left : lefts) {
      for (const int top : tops) {
        for (int y = top; y < top + kBox; ++y) {
          for (int x = left; x < left + kBox; ++x) {
            const std::uint8_t* p = &(*rgb)[3 * static_cast<std::size_t>(y * kWidth + x)];
            const int value = std::max({p[0], p[1], p[2]});
            brightest = std::max(brightest, value);
            sum += value;
          }
        }
      }
    }
  }
  if (frames == 0) return;
  std::printf("Opening tunnel: %d frames\n", frames);
  std::printf("  window corners: brightest %.0f %%, mean %.2f %%\n", brightest / 2.55,
              sum / (frames * 4.0 * kBox * kBox) / 2.55);
}

// Brightness of pixel (x, y) of a frame, 0..255.
int Brightness(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::uint8_t* p = &rgb[3 * static_cast<std::size_t>(y * kWidth + x)];
  return std::max({p[0], p[1], p[2]});
}

// Distance of pixel (x, y) from the tunnels' centre, between the four middle pixels.
double CentreDistance(int x, int y) { return std::hypot(x - 159.5, y - 99.5); }

void OpeningTunnelRing(const std::string& dir, const Scene& scene) {
  constexpr int kInner = 52, kOuter = 88, kEmptyBelow = 128;
  std::vector<int> widest;
  for (const Retrace& r : scene.retraces) {
    const auto rgb = ReadPng(FramePath(dir, r.index));
    if (!rgb) continue;
    std::array<int, 360> brightest{};
    bool lit = false;
    for (int y = 100 - kOuter; y < 100 + kOuter; ++y) {
      for (int x = 160 - kOuter; x < 160 + kOuter; ++x) {
        const double d = CentreDistance(x, y);
        if (d < kInner || d > kOuter) continue;
        const double degrees = std::atan2(y - 99.5, x - 159.5) * 180 / std::numbers::pi + 180;
        int& bin = brightest[static_cast<std::size_t>(std::min(359, static_cast<int>(degrees)))];
        bin = std::max(bin, Brightness(*rgb, x, y));
        lit = lit || bin >= kEmptyBelow;
      }
    }
    if (!lit) continue;  // the first frames, before the ring is drawn
    int run = 0, longest = 0;
    for (int k = 0; k < 2 * 360; ++k) {  // twice round, for the run across 0
      run = brightest[static_cast<std::size_t>(k % 360)] < kEmptyBelow ? run + 1 : 0;
      longest = std::max(longest, std::min(run, 360));
    }
    widest.push_back(longest);
  }
  if (widest.empty()) return;
  std::printf("  ring name: widest empty arc %d degrees (median of %zu frames, widest %d)   target at most 20\n",
              Percentile(widest, 0.5), widest.size(), *std::max_element(widest.begin(), widest.end()));
}

void LightTunnelHole(const std::string& dir, const Scene& scene, std::uint16_t fade_position) {
  constexpr double kHole = 16, kReach = 40;
  constexpr std::uint64_t kFadeTicks = 100;
  std::vector<std::pair<int, int>> near, wall;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double d = CentreDistance(x, y);
      if (d >= kHole) (d < kReach ? near : wall).emplace_back(x, y);
    }
  }
  const auto change = [](const std::vector<std::pair<int, int>>& pixels, const std::vector<std::uint8_t>& now,
                         const std::vector<std::uint8_t>& before) {
    long sum = 0;
    for (const auto& [x, y] : pixels) sum += std::abs(Brightness(now, x, y) - Brightness(before, x, y));
    return static_cast<double>(sum) / static_cast<double>(pixels.size());
  };
  std::vector<double> near_changes, wall_changes;
  std::optional<std::vector<std::uint8_t>> last;
  for (const Retrace& r : scene.retraces) {
    if (r.tick < scene.first_tick + kFadeTicks || r.position > fade_position) continue;
    auto rgb = ReadPng(FramePath(dir, r.index));
    if (!rgb) continue;
    if (last) {
      near_changes.push_back(change(near, *rgb, *last));
      wall_changes.push_back(change(wall, *rgb, *last));
    }
    last = std::move(rgb);
  }
  if (near_changes.empty()) return;
  std::printf("  near the hole: change between pictures %.1f grey levels (median of %zu pairs)   target at most 14.4, as 8f61c5d\n",
              Percentile(near_changes, 0.5), near_changes.size());
  std::printf("  walls 40 pixels or more out: change between pictures %.1f grey levels\n", Percentile(wall_changes, 0.5));
}

// The glyph sheet as the show prepares it at start: every empty pixel takes
// the mean of its eight neighbours, so letters gain a soft edge.
assets::PlaneBytes PreparedSheet(const assets::PlaneBytes& carried) {
  const auto at = [&](int i) { return i >= 0 && i < kPixels ? carried[static_cast<std::size_t>(i)] : 0; };
  assets::PlaneBytes sheet{};
  for (int i = 0; i < kPixels; ++i) {
    int sum = 0;
    for (const int d : {1, -1, 320, -320, 321, -321, 319, -319}) sum += at(i + d);
    sheet[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at(i) != 0 ? at(i) : sum >> 3);
  }
  return sheet;
}

// Per row below the pen, the first and last visible column of a glyph's
// rectangle, -1 where the row shows nothing.
struct Profile {
  std::array<int, 40> first, last;
};

Profile GlyphProfile(const assets::PlaneBytes& sheet, const assets::GlyphEntry& glyph) {
  const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(glyph.band)];
  Profile p;
  p.first.fill(-1);
  p.last.fill(-1);
  for (int r = 0; r < band.end - band.top; ++r) {
    for (int x = glyph.left; x < glyph.right; ++x) {
      if (sheet[static_cast<std::size_t>((band.top + r) * kWidth + x)] != 0) {
        const auto row = static_cast<std::size_t>(band.drop + r);
        if (p.first[row] < 0) p.first[row] = x - glyph.left;
        p.last[row] = x - glyph.left;
      }
    }
  }
  return p;
}

// The white between neighbouring letters of a text, as the eye weighs it:
// in each row of the x-height band (rows 9..30 below the pen) the empty
// columns between the two letters' visible pixels, at most kWhiteDepth (a
// row where either shows nothing counts that much), and their mean. A space
// parts words.
constexpr int kWhiteDepth = 6;
std::vector<double> Whites(const assets::PlaneBytes& sheet, std::string_view text) {
  std::vector<double> whites;
  int pen = 0;
  std::optional<std::pair<Profile, int>> before;  // the letter before and its pen
  for (const char c : text.substr(0, text.find('\\'))) {
    if (c == ' ') {
      pen += 20;
      before.reset();
      continue;
    }
    const assets::GlyphEntry& glyph = c > 0x60 ? assets::LowerGlyphTable[c - 'a'] : assets::UpperGlyphTable[c - 'A'];
    const Profile profile = GlyphProfile(sheet, glyph);
    if (before) {
      double sum = 0;
      for (std::size_t y = 9; y <= 30; ++y) {
        const bool both = before->first.last[y] >= 0 && profile.first[y] >= 0;
        sum += both ? std::min(kWhiteDepth, pen + profile.first[y] - before->second - before->first.last[y] - 1)
                    : kWhiteDepth;
      }
      whites.push_back(sum / 22);
    }
    before.emplace(profile, pen);
    pen += glyph.right - glyph.left;
  }
  return whites;
}

const assets::GlyphEntry& Glyph(char c) {
  return c > 0x60 ? assets::LowerGlyphTable[static_cast<std::size_t>(c - 'a')]
                  : assets::UpperGlyphTable[static_cast<std::size_t>(c - 'A')];
}

// The weight of the sheet as carried: the widths of the ink runs across the
// middle of the x-height (rows 20..28 below the pen) of the letters made of
// straight stems.
void Stems(const assets::PlaneBytes& glyph_plane) {
  std::vector<int> widths;
  for (const char c : std::string_view("hilmnu")) {
    const assets::GlyphEntry& glyph = Glyph(c);
    const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(glyph.band)];
    for (int row = 20; row <= 28; ++row) {
      const int y = band.top + row - band.drop;
      int run = 0;
      for (int x = glyph.left; x <= glyph.right; ++x) {
        const bool ink = x < glyph.right && glyph_plane[static_cast<std::size_t>(y * kWidth + x)] != 0;
        if (ink) ++run;
        if (!ink && run > 0) widths.push_back(std::exchange(run, 0));
      }
    }
  }
  std::printf("Glyph sheet: stems of h i l m n u %d columns (median), a tenth of them %d or more\n",
              Percentile(widths, 0.5), Percentile(widths, 0.9));
}

// How open the closed counters stay once the show has softened the sheet:
// per glyph, the pixels still black that no path of black pixels joins to
// the edge of its rectangle.
void Counters(const assets::PlaneBytes& sheet) {
  std::string list;
  int total = 0;
  for (const char c : std::string_view("eagBXW")) {
    const assets::GlyphEntry& glyph = Glyph(c);
    const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(glyph.band)];
    const int width = glyph.right - glyph.left, height = band.end - band.top;
    const auto black = [&](int x, int y) {
      return sheet[static_cast<std::size_t>((band.top + y) * kWidth + glyph.left + x)] == 0;
    };
    std::vector<bool> outside(static_cast<std::size_t>(width * height), false);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if ((x == 0 || y == 0 || x == width - 1 || y == height - 1) && black(x, y)) stack.emplace_back(x, y);
      }
    }
    while (!stack.empty()) {
      const auto [x, y] = stack.back();
      stack.pop_back();
      if (x < 0 || y < 0 || x >= width || y >= height || !black(x, y)) continue;
      if (outside[static_cast<std::size_t>(y * width + x)]) continue;
      outside[static_cast<std::size_t>(y * width + x)] = true;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) stack.emplace_back(x + dx, y + dy);
    }
    int inside = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) inside += black(x, y) && !outside[static_cast<std::size_t>(y * width + x)];
    }
    const std::string_view shown = c == 'X' ? "&" : c == 'W' ? "9" : std::string_view(&c, 1);
    list += (list.empty() ? "" : ", ") + std::string(shown) + " " + std::to_string(inside);
    total += inside;
  }
  std::printf("  black inside the closed counters once softened: %s (%d in all)\n", list.c_str(), total);
}

void TitleLogo(const assets::PlaneBytes& glyph_plane) {
  int ink = 0, pixels = 0;
  for (int y = 151; y <= 192; ++y) {
    for (int x = 5; x <= 313; ++x, ++pixels) ink += glyph_plane[static_cast<std::size_t>(y * kWidth + x)] == 255;
  }
  std::printf("Title logo: ink %.1f %% of its box   target at least 49 %%\n", 100.0 * ink / pixels);
}

void Texts(const assets::PlaneBytes& glyph_plane) {
  const assets::PlaneBytes sheet = PreparedSheet(glyph_plane);
  const std::string_view texts[] = {
      assets::kTitleFirst,     assets::kTitlePresentedAt, assets::kTitleParty,      assets::kPresents,
      assets::kCreditCode,     assets::kCreditMusic,      assets::kCreditDesign,    assets::kCreditDesigner,
      assets::kCreditModelling, assets::kCreditModellers, assets::kGreetGreetings,  assets::kGreetTo,
      assets::kGreetGebundira, assets::kGreetMebuko,      assets::kGreetDorkuz,     assets::kGreetSinovet,
      assets::kGreetGundaf,    assets::kGreetKdt,         assets::kGreetOzmu,       assets::kGreetNubemsa,
      assets::kGreetTefi};
  double worst = 0, sum = 0;
  int pairs = 0;
  std::printf("Texts: white between neighbouring letters, mean empty columns per row of the x-height band\n");
  for (const std::string_view text : texts) {
    const std::vector<double> whites = Whites(sheet, text);
    const double spread = whites.empty() ? 0 : *std::max_element(whites.begin(), whites.end()) -
                                                 *std::min_element(whites.begin(), whites.end());
    worst = std::max(worst, spread);
    std::string list;
    for (const double w : whites) {
      char number[16];
      std::snprintf(number, sizeof number, "%s%.1f", list.empty() ? "" : " ", w);
      list += number;
      sum += w;
      ++pairs;
    }
    std::printf("  %-16.*s %-48s spread %.1f\n", static_cast<int>(text.size() - 1), text.data(), list.c_str(), spread);
  }
  std::printf("  mean white %.2f columns, widest spread within a text %.1f\n", sum / pairs, worst);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: picture_figures FRAMES_DIR TRACE [PLANE_A]\n");
    return 2;
  }
  assets::PlaneBytes glyph_plane = assets::PlaneAStart();
  if (argc == 4) {
    std::ifstream file(argv[3], std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(glyph_plane.data()), glyph_plane.size()) || file.peek() != EOF) {
      std::fprintf(stderr, "picture_figures: %s is not a 64,000-byte plane\n", argv[3]);
      return 1;
    }
  }
  const std::vector<Scene> scenes = ReadTrace(argv[2]);
  if (scenes.empty()) {
    std::fprintf(stderr, "picture_figures: no scenes in %s\n", argv[2]);
    return 1;
  }
  // Fade positions of the three light tunnel runs.
  const std::uint16_t fades[] = {0x083C, 0x143C, 0x183C};
  int run = 0;
  for (const Scene& scene : scenes) {
    if (scene.name == "RunOpeningTunnel") {
      OpeningTunnelCorners(argv[1], scene);
      OpeningTunnelRing(argv[1], scene);
    }
    if (scene.name == "RunMorphObject") MorphObject(argv[1], scene);
    if (scene.name == "RunLightTunnel") {
      LightTunnel(argv[1], scene, run + 1, fades[run]);
      if (run == 0) LightTunnelHole(argv[1], scene, fades[run]);
      ++run;
    }
  }
  TitleLogo(glyph_plane);
  Stems(glyph_plane);
  Counters(PreparedSheet(glyph_plane));
  Texts(glyph_plane);
  return 0;
}
