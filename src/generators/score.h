// The song as the score describes it: header values, instrument recipes,
// patterns of cells and the order list. ParseScore reads the text form.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace composer {

// A score mistake, with the line it was found on.
class ScoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value that moves from `from` toward `to` with time constant `time`
// seconds (exponential approach); a time of 0 keeps it at `from`.
struct Sweep {
  double from = 0;
  double to = 0;
  double time = 0;
};

// Attack (linear rise, seconds), then an exponential fall with time
// constant `decay` toward `sustain`; a decay of 0 holds full level.
struct Envelope {
  double attack = 0;
  double decay = 0;
  double sustain = 0;
};

enum class Source { Sine, Square, Noise, Wave, Fm };
enum class Filter { None, Lowpass, Highpass, Bandpass };

// One sound source of an instrument with its own filter and envelope.
struct Layer {
  Source source = Source::Sine;
  Sweep pitch;                     // Sine, Square: frequency in Hz
  std::vector<double> harmonics;   // Wave: amplitude of harmonic 1, 2, ...
  std::vector<int> chord{1};       // Wave, Fm: tone frequencies as integer ratios
  double pwm = 0;                  // Wave pulse: the width swings from 1/2 down by
                                   // this much and back once a loop
  int span = 1;                    // Wave: its period is this many root periods, so
                                   // harmonic h sounds at h / span of the root
  int fmRatio = 1;                 // Fm: modulator harmonic
  Sweep fmIndex;                   // Fm: modulation depth in radians
  Sweep cutoff{1000, 1000, 0};     // Wave: lowpass corner, in harmonics of the root
  double resonance = 0.7071;       // Wave: lowpass quality
  Filter filter = Filter::None;    // Sine, Square, Noise: two one-pole stages
  Sweep filterHz;
  double filterHighHz = 0;         // Bandpass: the upper corner (filterHz is the lower)
  Envelope amp;
  double level = 1;
  double start = 0;                // seconds of silence before the layer begins
  int bursts = 1;                  // the envelope restarts this many times...
  double burstGap = 0;             // ...this many seconds apart
  std::uint32_t seed = 1;          // Noise
};

struct Instrument {
  int number = 0;
  std::string name;
  int rate = 0;            // C2Spd: the playback rate of note C-4
  int cycle = 0;           // samples in one period of the root tone, 0 for none
  int refNote = 0x40;      // envelope times are seconds when this note plays
  int length = 0;          // bytes of sample data
  int loop = 0;            // bytes at the end that repeat, 0 for none
  int peak = 127;          // largest distance from the centre value 128
  double fade = 0;         // seconds of linear fade-out at the end
  double drive = 0;        // soft clipping: 0 for none; more is denser and louder
  int releaseRows = 8;     // the longest written release before a restart
  double echoDelay = 0;    // seconds: a feedback echo over the whole sound, for
  double echoFeedback = 0; // room in one-shot tails
  std::vector<Layer> layers;
  int line = 0;            // where the score defines it, for messages
};

inline constexpr int kRows = 64;
inline constexpr std::uint8_t kNoNote = 255;
inline constexpr std::uint8_t kNoVolume = 255;

struct Cell {
  std::uint8_t note = kNoNote;   // octave << 4 | semitone
  std::uint8_t instrument = 0;   // 1..99, 0 for none
  std::uint8_t volume = kNoVolume;
  std::uint8_t command = 0;      // 1 = A ... 26 = Z, 0 for none
  std::uint8_t info = 0;
  bool Empty() const {
    return note == kNoNote && instrument == 0 && volume == kNoVolume && command == 0;
  }
};

struct Pattern {
  std::vector<std::vector<Cell>> rows;  // kRows rows of one cell per channel
  double level = 1;                     // scales every volume written in it, with the channel's fader
};

enum class Side { Left, Right };

struct Song {
  std::string title;
  int speed = 6;
  int tempo = 125;
  std::vector<Side> channels;
  std::vector<double> mix;     // per channel, scales every volume written there
  std::vector<int> orders;     // pattern numbers, without the end marker
  int fileSize = 0;            // when set, samples are placed to end the file here
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
};

// Parses a whole score; `name` is used in messages.
Song ParseScore(std::string_view text, const std::string& name);

// Parses a text that holds only a score's instruments, as its instruments
// section reads (for a program that renders the samples alone).
std::vector<Instrument> ParseInstruments(std::string_view text, const std::string& name);

}  // namespace composer
