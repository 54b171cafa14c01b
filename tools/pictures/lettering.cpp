#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace pictures {
namespace {

// A letter as drawn, and its ink's first and last column in each row
// (first > last where the row is empty).
struct Letter {
  Canvas canvas;
  std::vector<int> first, last;
  bool space = false;
};

Letter DrawLetter(const Typeface& face, char c, const VerticalZones& zones, double x_scale, int height,
                  double baseline_px, const Lettering& style) {
  if (c == ' ') {
    Letter space{Canvas(0, height), std::vector<int>(height, 0), std::vector<int>(height, -1), true};
    return space;
  }
  const Run run = face.Layout(std::string_view(&c, 1), style.embolden, style.thicken);
  const int width = static_cast<int>(std::ceil((run.ink_right - run.ink_left) * x_scale)) + 2;
  Letter drawn{Canvas(width, height), std::vector<int>(height, width), std::vector<int>(height, -1)};
  face.Render(run, {1, x_scale, baseline_px, &zones}, drawn.canvas);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (drawn.canvas.at(x, y) >= kInkThreshold) {
        drawn.first[y] = std::min(drawn.first[y], x);
        drawn.last[y] = std::max(drawn.last[y], x);
      }
    }
  }
  return drawn;
}

int FirstInk(const Letter& letter) { return *std::min_element(letter.first.begin(), letter.first.end()); }
int LastInk(const Letter& letter) { return *std::max_element(letter.last.begin(), letter.last.end()); }

// The white between two letters, the right one's canvas `offset` columns to
// the right of the left one's: per row, the clear columns between their ink,
// rows where either is empty counting as deep as gap_depth, every row capped
// there, so that open shapes do not pull their neighbours in.
double White(const Letter& left, const Letter& right, int offset, const Lettering& style) {
  double sum = 0;
  for (std::size_t y = 0; y < left.first.size(); ++y) {
    const bool both = left.last[y] >= 0 && right.last[y] >= 0;
    const int clear = both ? offset + right.first[y] - left.last[y] - 1 : style.gap_depth;
    sum += std::min(clear, style.gap_depth);
  }
  return sum / static_cast<double>(left.first.size());
}

// Where each letter's canvas starts: each follows the one before at the
// offset whose white comes nearest to the gap wanted, never closer than
// gap_least in any row; a space puts word_space clear columns between the
// ink of the words.
std::vector<int> Fit(const std::vector<Letter>& letters, const Lettering& style) {
  std::vector<int> starts{0};
  for (std::size_t i = 1; i < letters.size(); ++i) {
    const Letter& left = letters[i - 1].space ? letters[i - 2] : letters[i - 1];
    const Letter& right = letters[i];
    const int left_start = letters[i - 1].space ? starts[i - 2] : starts[i - 1];
    if (right.space) {
      starts.push_back(starts.back());
      continue;
    }
    if (letters[i - 1].space) {
      starts.push_back(left_start + LastInk(left) + 1 + style.word_space - FirstInk(right));
      continue;
    }
    int least = -right.canvas.width;
    for (std::size_t y = 0; y < left.first.size(); ++y) {
      if (left.last[y] >= 0 && right.last[y] >= 0) {
        least = std::max(least, left.last[y] + 1 + style.gap_least - right.first[y]);
      }
    }
    int best = least;
    for (int offset = least; offset < least + left.canvas.width; ++offset) {
      if (std::abs(White(left, right, offset, style) - style.gap) <
          std::abs(White(left, right, best, style) - style.gap)) {
        best = offset;
      }
    }
    starts.push_back(left_start + best);
  }
  return starts;
}

// Columns from the first letter's ink to the last one's.
int InkWidth(const std::vector<Letter>& letters, const std::vector<int>& starts) {
  return starts.back() + LastInk(letters.back()) - FirstInk(letters.front()) + 1;
}

}  // namespace

Canvas SetWord(const Typeface& face, std::string_view text, const VerticalZones& zones, int width,
               int height, double baseline_px, const Lettering& style) {
  const auto draw = [&](double x_scale) {
    std::vector<Letter> letters;
    for (const char c : text) letters.push_back(DrawLetter(face, c, zones, x_scale, height, baseline_px, style));
    return letters;
  };
  // The widest letters that still fit, found by halving; the gaps then take
  // up the few columns left over, the tightest first.
  double narrow = 0.001, wide = 1;
  for (int step = 0; step < 30; ++step) {
    const double mid = (narrow + wide) / 2;
    const std::vector<Letter> letters = draw(mid);
    (InkWidth(letters, Fit(letters, style)) <= width ? narrow : wide) = mid;
  }
  const std::vector<Letter> letters = draw(narrow);
  std::vector<int> starts = Fit(letters, style);
  std::vector<std::pair<double, std::size_t>> gaps;
  for (std::size_t i = 1; i < letters.size(); ++i) {
    if (!letters[i].space && !letters[i - 1].space) {
      gaps.emplace_back(White(letters[i - 1], letters[i], starts[i] - starts[i - 1], style), i);
    }
  }
  std::sort(gaps.begin(), gaps.end());
  for (int spare = width - InkWidth(letters, starts), k = 0; spare > 0 && !gaps.empty(); --spare, ++k) {
    for (std::size_t i = gaps[static_cast<std::size_t>(k) % gaps.size()].second; i < starts.size(); ++i) ++starts[i];
  }
  Canvas word(width, height);
  const int ink_left = FirstInk(letters.front());
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const Canvas& c = letters[i].canvas;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int u = starts[i] + x - ink_left;
        if (u >= 0 && u < width) word.at(u, y) = std::max(word.at(u, y), c.at(x, y));
      }
    }
  }
  return word;
}

}  // namespace pictures
