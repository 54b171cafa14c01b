/*
 * Turns anchor text into four palettes of 256 colours with levels 0..63. ParsePalettes reads line
 * by line and gathers anchors into a run; a break, a new palette or the end of the text flushes
 * the run through FillRun, which takes its slopes from Slopes and writes each channel by itself.
 * The run has to be flushed while the palette pointer still names its owner.
 */
#include "palettes.h"

#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pictures {
namespace {

struct Anchor {
  int entry;
  std::array<int, 3> level;
};
using Curve = std::vector<Anchor>;

// Fritsch-Carlson slopes: zero at a local extreme, a weighted harmonic mean
// of the neighbouring secants elsewhere.
std::vector<double> Slopes(const Curve& run, int channel) {
  // Needs at least two anchors, with rising entries so that no width is zero.
  const std::size_t n = run.size();
  std::vector<double> secant(n - 1);
  std::vector<double> width(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    width[k] = run[k + 1].entry - run[k].entry;
    secant[k] = (run[k + 1].level[channel] - run[k].level[channel]) / width[k];
  }
  std::vector<double> slope(n);
  slope[0] = secant[0];
  slope[n - 1] = secant[n - 2];
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (secant[k - 1] * secant[k] <= 0) {
      slope[k] = 0;
    } else {
      const double w1 = 2 * width[k] + width[k - 1];
      const double w2 = width[k] + 2 * width[k - 1];
      // Neighbouring secants 1 and 3 over equal widths give 6 / (3/1 + 3/3) = 1.5, nearer the
      // gentler one, which keeps the cubic from overshooting.
      slope[k] = (w1 + w2) / (w1 / secant[k - 1] + w2 / secant[k]);
    }
  }
  return slope;
}

void FillRun(const Curve& run, assets::PaletteBytes& palette) {
  const auto put = [&palette](int entry, int channel, double level) {
    // The small allowance stops a level such as 41.9999999999, whole but for rounding, from
    // dropping to 41.
    palette[static_cast<std::size_t>(3 * entry + channel)] =
        static_cast<std::uint8_t>(std::floor(level + 1e-9));
  };
  for (int channel = 0; channel < 3; ++channel) {
    put(run.front().entry, channel, run.front().level[channel]);
    // A lone anchor colours just its own entry.
    if (run.size() < 2) {
      continue;
    }
    const std::vector<double> slope = Slopes(run, channel);
    for (std::size_t k = 0; k + 1 < run.size(); ++k) {
      const double h = run[k + 1].entry - run[k].entry;
      const double y0 = run[k].level[channel];
      const double y1 = run[k + 1].level[channel];
      // The segment starts after its left anchor, already written, and includes its right one,
      // where t is 1 and the curve gives y1.
      for (int e = run[k].entry + 1; e <= run[k + 1].entry; ++e) {
        const double t = (e - run[k].entry) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        put(e, channel,
            (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * slope[k] +
                (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h * slope[k + 1]);
      }
    }
  }
}

}  // namespace

Palettes ParsePalettes(std::string_view text, const std::string& source_name) {
  Palettes result;
  const std::array<std::pair<const char*, assets::PaletteBytes*>, 4> names{{
      {"violet", &result.violet},
      {"amber", &result.amber},
      {"emboss", &result.emboss},
      {"object", &result.object},
  }};
  std::array<bool, 4> seen{};
  assets::PaletteBytes* palette = nullptr;
  Curve run;
  int last_entry = -1;
  const auto flush = [&] {
    if (!run.empty()) {
      FillRun(run, *palette);
      run.clear();
    }
  };

  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const auto fail = [&](const std::string& why) {
      throw std::runtime_error(source_name + ":" + std::to_string(number) + ": " + why);
    };
    if (const auto hash = line.find('#'); hash != std::string::npos) {
      line.erase(hash);
    }
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) {
      continue;
    }
    if (first == "palette") {
      std::string name;
      words >> name;
      // This comes before the pointer changes, or the old palette's last run would land in the new
      // one.
      flush();
      palette = nullptr;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == names[i].first) {
          if (seen[i]) {
            fail("palette " + name + " given twice");
          }
          seen[i] = true;
          palette = names[i].second;
        }
      }
      if (palette == nullptr) {
        fail("unknown palette \"" + name + "\"");
      }
      // A new palette may start from entry 0 again. A break leaves last_entry alone, so runs
      // within one palette cannot overlap.
      last_entry = -1;
    } else if (first == "break") {
      flush();
    } else {
      if (palette == nullptr) {
        fail("anchor before any \"palette\" line");
      }
      Anchor anchor{};
      std::istringstream entry_word(first);
      std::string rest;
      // The eof test refuses an entry such as "12x", and the read into rest refuses a fifth word.
      if (!(entry_word >> anchor.entry) || !entry_word.eof() ||
          !(words >> anchor.level[0] >> anchor.level[1] >> anchor.level[2]) || (words >> rest)) {
        fail("expected \"ENTRY RED GREEN BLUE\"");
      }
      // Since last_entry starts at -1, this also refuses negative entries.
      if (anchor.entry <= last_entry || anchor.entry > 255) {
        fail("entries must rise from 0 to 255");
      }
      for (const int level : anchor.level) {
        if (level < 0 || level > 63) {
          fail("levels must lie in 0..63");
        }
      }
      last_entry = anchor.entry;
      run.push_back(anchor);
    }
  }
  // The last run has no later line to flush it.
  if (palette != nullptr) {
    flush();
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!seen[i]) {
      throw std::runtime_error(source_name + ": palette " + names[i].first + " is missing");
    }
  }
  return result;
}

}  // namespace pictures
