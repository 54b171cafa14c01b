#include "generators/releases.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "generators/s3m_writer.h"

namespace composer {
namespace {

constexpr double kRowSeconds = 2.5 / 125;  // one tick at tempo 125; a row is `speed` ticks
constexpr double kWindowSeconds = 0.003;   // around the cut, for the player's rounding
constexpr int kCommandC = 3, kCommandS = 19;

// 2^(k/12): written out, so that no library function decides a release.
constexpr double kSemitone[12] = {1.0,
                                  1.0594630943592953,
                                  1.122462048309373,
                                  1.189207115002721,
                                  1.2599210498948732,
                                  1.3348398541700344,
                                  1.4142135623730951,
                                  1.4983070768766815,
                                  1.5874010519681994,
                                  1.681792830507429,
                                  1.7817974362806785,
                                  1.8877486253633868};

// Sample frames a second for the note, in tune with the instrument's rate at C-4.
double FramesPerSecond(const Instrument& ins, int note) {
  return std::ldexp(ins.rate * kSemitone[note & 15], (note >> 4) - 4);
}

struct Voice {
  bool sounding = false;
  int instrument = 0;  // index from 0
  int note = 0;
  int volume = 0;      // as the module has it, after the fader
  double started = 0;  // seconds
  int startStep = 0;   // the playing step its note came on
};

// Where the song has played: the pattern and row of each step, and each
// channel's volume after it.
struct Step {
  int pattern = 0;
  int row = 0;
  std::vector<int> volumes;
};

class Walk {
 public:
  Walk(Song& song, const std::vector<std::vector<std::uint8_t>>& samples)
      : song_(song), samples_(samples), voices_(song.channels.size()) {}

  void Run() {
    for (int pattern : song_.orders) {
      for (int row = 0; row < kRows; ++row) {
        const bool breaks = PlayRow(pattern, row);
        if (breaks) break;
      }
    }
    if (!cuts_.empty()) {
      std::string more = cuts_.size() > 1 ? " (and " + std::to_string(cuts_.size() - 1) + " more)" : "";
      throw ScoreError(cuts_.front() + more);
    }
  }

 private:
  // Plays one row; true when it breaks to the next entry.
  bool PlayRow(int pattern, int row) {
    std::vector<Cell>& cells = song_.patterns[pattern].rows[row];
    int delay = 0;
    bool breaks = false;
    for (const Cell& cell : cells) {
      if (cell.command == kCommandS && (cell.info >> 4) == 0xE) delay = cell.info & 15;
      breaks = breaks || cell.command == kCommandC;
    }
    const int step = static_cast<int>(steps_.size());
    steps_.push_back({pattern, row, {}});
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const Cell& cell = cells[c];
      Voice& voice = voices_[c];
      const bool note = cell.note != kNoNote && cell.instrument != 0;
      if (note && voice.sounding && Level(voice) > kQuietAtRestart) Release(c, voice, step);
      if (cell.volume != kNoVolume) {
        voice.volume = MixedVolume(cell.volume, Fader(pattern, c));
      } else if (note) {
        voice.volume = 64;
      }
      if (note) voice = {true, cell.instrument - 1, cell.note, voice.volume, now_, step};
      steps_.back().volumes.push_back(voice.volume);
    }
    now_ += kRowSeconds * song_.speed * (1 + delay);
    return breaks;
  }

  double Fader(int pattern, std::size_t channel) const {
    return song_.mix[channel] * song_.patterns[static_cast<std::size_t>(pattern)].level;
  }

  // The old sound's largest swing about the moment of the cut, times its volume.
  double Level(const Voice& voice) const {
    const Instrument& ins = song_.instruments[voice.instrument];
    const std::vector<std::uint8_t>& data = samples_[voice.instrument];
    const double hz = FramesPerSecond(ins, voice.note);
    const long length = static_cast<long>(data.size());
    const long loop_begin = ins.loop ? length - ins.loop : length;
    const long at = std::lround((now_ - voice.started) * hz);
    const long reach = std::max(2L, std::lround(kWindowSeconds * hz));
    int swing = 0;
    for (long p = at - reach; p <= at + reach; ++p) {
      long i = p;
      if (i >= length) {
        if (!ins.loop) break;
        i = loop_begin + (i - loop_begin) % ins.loop;
      }
      if (i >= 0) swing = std::max(swing, std::abs(data[static_cast<std::size_t>(i)] - 128));
    }
    return swing / 128.0 * voice.volume / 64.0;
  }

  // The card takes a volume at once too, so the release falls in even steps
  // over the last three quarters of the note, up to the instrument's
  // 'release' rows, the last at 0 on the row before.
  void Release(std::size_t channel, Voice& voice, int step) {
    const int after_start = step - 1 - voice.startStep;
    const int longest = song_.instruments[static_cast<std::size_t>(voice.instrument)].releaseRows;
    const int rows = std::min(longest, (after_start * 3 + 2) / 4);
    if (after_start < 1) {
      cuts_.push_back("pattern " + std::to_string(steps_[static_cast<std::size_t>(step)].pattern) + " row " +
                      std::to_string(steps_[static_cast<std::size_t>(step)].row) + " channel " +
                      std::to_string(channel) + ": the note cuts the one on the row before while it still sounds");
      return;
    }
    const int from = steps_[static_cast<std::size_t>(step - rows - 1)].volumes[channel];
    for (int j = 1; j <= rows; ++j) {
      Step& at = steps_[static_cast<std::size_t>(step - rows - 1 + j)];
      const int target = from * (rows - j) / rows;
      Cell& cell = song_.patterns[at.pattern].rows[at.row][channel];
      const int written = cell.volume == kNoVolume ? 64 : cell.volume;
      const double fader = Fader(at.pattern, channel);
      const int score_volume = static_cast<int>(std::lround(target / fader));
      cell.volume = static_cast<std::uint8_t>(std::min({written, score_volume, 64}));
      at.volumes[channel] = MixedVolume(cell.volume, fader);
    }
    voice.volume = 0;
  }

  Song& song_;
  const std::vector<std::vector<std::uint8_t>>& samples_;
  std::vector<Voice> voices_;
  std::vector<Step> steps_;
  std::vector<std::string> cuts_;
  double now_ = 0;
};

}  // namespace

void WriteReleases(Song& song, const std::vector<std::vector<std::uint8_t>>& samples) {
  Walk(song, samples).Run();
}

}  // namespace composer
