/*
 * Turns the text of a score into a Song, or throws a ScoreError that names the score and, where
 * one is known, the line or instrument at fault. ReadLines cuts the text into lines, Tokens cuts a
 * line into words, and Line wraps those words with checked conversions. Parser takes one Line at a
 * time and fills the Song it was given, moving from song settings to instruments to patterns.
 * Rules that need the finished text, such as order numbers that must name a pattern, wait for
 * Finish or FinishInstruments, which must run after the last line.
 */
#include "generators/score.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace composer {
namespace {

// C-4 is 261.6256 Hz; a tone sample of `cycle` samples per period plays in
// tune at note C-4 when its C2Spd is the cycle times that.
constexpr double kMiddleC = 261.6255653;

// Yields three kinds of word: a quoted text with its quotes kept, a lone "|", and a run of other
// characters. Thus 'C-4 01|...' gives four words even without blanks around the bar. A line that
// is blank or holds just a comment gives an empty list.
std::vector<std::string> Tokens(std::string_view line, int number) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // This test is reached at the start of a word, so a '#' there begins a comment, while the '#'
    // of "C#4" has already been swallowed by the word branch below.
    if (c == '#') break;
    // Skipping '\r' as a blank lets text with CRLF line ends parse the same way.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        throw ScoreError("line " + std::to_string(number) + ": unclosed quote");
      }
      // The quotes stay on so that Line::Text can tell a quoted text from a bare word; blanks,
      // bars and '#' inside them are kept.
      out.emplace_back(line.substr(i, close + 1 - i));
      i = close + 1;
    } else if (c == '|') {
      out.emplace_back("|");
      ++i;
    } else {
      std::size_t end = line.find_first_of(" \t\r|\"", i);  // '#' inside a word is a sharp
      if (end == std::string_view::npos) end = line.size();
      out.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

// The whole of `w` as a number in `base`, or nothing.
std::optional<int> WholeNumber(std::string_view w, int base = 10) {
  int value = 0;
  auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value, base);
  // from_chars stops at the first character it can't use, so the end must be checked too: "12x"
  // would otherwise pass as 12. A value too big for int sets error. Leading zeros are fine ("08"
  // is 8), and a minus sign is accepted, so callers check the range.
  if (error != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return value;
}

// Reads one line's words, with messages that name the line.
class Line {
 public:
  // The word list must not be empty, since Key reads words_[0] and Count subtracts one from the
  // size; ReadLines skips lines without words for this reason.
  Line(std::vector<std::string> words, int number) : words_(std::move(words)), number_(number) {}

  // Being noreturn, it lets callers use a value right after its check, as Integer does with
  // *value.
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScoreError("line " + std::to_string(number_) + ": " + what);
  }
  const std::string& Key() const { return words_[0]; }
  std::size_t Count() const { return words_.size() - 1; }  // words after the key
  // Index 0 is the key itself and values count from 1, so i may equal Count(). Asking for a value
  // the line lacks is reported as a mistake in the score.
  const std::string& Word(std::size_t i) const {
    if (i > Count()) Fail("'" + Key() + "' needs more values");
    return words_[i];
  }
  void ExpectCount(std::size_t n) const {
    if (Count() != n) {
      Fail("'" + Key() + "' takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
    }
  }
  double Number(std::size_t i) const {
    const std::string& w = Word(i);
    double value = 0;
    auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    // The isfinite test is needed because from_chars also reads "inf" and "nan" as valid doubles.
    if (error != std::errc() || end != w.data() + w.size() || !std::isfinite(value)) {
      Fail("'" + w + "' is not a number");
    }
    if (std::fabs(value) > 1e6) Fail("'" + w + "' is too large for a sound");
    return value;
  }
  // Both bounds are inclusive. PatternRow passes index 0 to read the key itself as a number.
  int Integer(std::size_t i, int low, int high) const {
    const std::string& w = Word(i);
    auto value = WholeNumber(w);
    if (!value) Fail("'" + w + "' is not a whole number");
    if (*value < low || *value > high) {
      Fail("'" + w + "' is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return *value;
  }
  // Zero passes; callers for which zero is wrong, such as 'echo' and 'wave pulse', test for it
  // themselves.
  double Positive(std::size_t i) const {
    double value = Number(i);
    if (value < 0) Fail("'" + Word(i) + "' must not be negative");
    return value;
  }
  std::string Text(std::size_t i) const {
    const std::string& w = Word(i);
    // A word that starts with a quote came from the quote branch of Tokens, so it also ends with
    // one, and cutting one character from both ends leaves the text. An empty text "" has size 2
    // and gives an empty string.
    if (w.size() < 2 || w.front() != '"') Fail("'" + Key() + "' takes a quoted text");
    return w.substr(1, w.size() - 2);
  }
  // FROM, or FROM -> TO TIME; frequencies and depths, so never negative.
  Sweep SweepAt(std::size_t i) const {
    Sweep s;
    s.from = s.to = Positive(i);
    // With one value the sweep is constant: from equals to, and time stays 0.
    if (Count() == i) return s;
    // For 'layer sine 200 -> 50 0.1' the sweep starts at i = 2 and Count() is 5, which is i + 3:
    // the start, the arrow, the target and the time.
    if (Count() != i + 3 || Word(i + 1) != "->") Fail("'" + Key() + "' takes FROM or FROM -> TO TIME");
    s.to = Positive(i + 2);
    s.time = Positive(i + 3);
    return s;
  }
  int LineNumber() const { return number_; }
  const std::vector<std::string>& Words() const { return words_; }

 private:
  std::vector<std::string> words_;
  int number_;
};

// "C-4", "C#4": octave << 4 | semitone; "..." is no note.
std::optional<std::uint8_t> ParseNote(const std::string& w) {
  static const std::map<std::string, int> kNames = {
      {"C-", 0}, {"C#", 1}, {"D-", 2}, {"D#", 3}, {"E-", 4},  {"F-", 5},
      {"F#", 6}, {"G-", 7}, {"G#", 8}, {"A-", 9}, {"A#", 10}, {"B-", 11}};
  // Octaves run from 0 to 7, so the largest result is B-7, 0x7B, which can't collide with kNoNote
  // (255).
  if (w.size() != 3 || w[2] < '0' || w[2] > '7') return std::nullopt;
  auto it = kNames.find(w.substr(0, 2));
  if (it == kNames.end()) return std::nullopt;
  // The shift binds tighter than the '|', so F#3 becomes 3 << 4 | 6 = 0x36.
  return static_cast<std::uint8_t>((w[2] - '0') << 4 | it->second);
}

// Accepts dots in any number, so "." and "..." both mark a field as left out.
bool IsDots(const std::string& w) { return w.find_first_not_of('.') == std::string::npos; }

// Builds one cell from the words between two bars. Fields are told apart by position alone, so a
// field that is skipped before a later one needs its dots; trailing fields may simply be missing.
// Whether the instrument exists is left to Parser::Finish.
Cell ParseCell(const Line& line, const std::vector<std::string>& fields, int channel) {
  auto fail = [&](const std::string& what) {
    line.Fail("channel " + std::to_string(channel) + ": " + what);
  };
  if (fields.size() > 4) fail("a cell is note, instrument, volume, command");
  Cell cell;
  // Gives null for a missing field and for a dotted one, so that both leave the Cell's default in
  // place.
  auto field = [&](std::size_t i) -> const std::string* {
    return i < fields.size() && !IsDots(fields[i]) ? &fields[i] : nullptr;
  };
  if (const std::string* w = field(0)) {
    auto note = ParseNote(*w);
    if (!note) fail("'" + *w + "' is not a note like C-4 or F#3");
    cell.note = *note;
  }
  if (const std::string* w = field(1)) {
    auto value = WholeNumber(*w);
    if (!value || *value < 1 || *value > 99) fail("'" + *w + "' is not an instrument 01..99");
    cell.instrument = static_cast<std::uint8_t>(*value);
  }
  if (const std::string* w = field(2)) {
    auto value = WholeNumber(*w);
    if (!value || *value < 0 || *value > 64) fail("'" + *w + "' is not a volume 00..64");
    cell.volume = static_cast<std::uint8_t>(*value);
  }
  if (const std::string* w = field(3)) {
    std::optional<int> info;
    // The hex digits are checked by hand because from_chars would take a minus sign, as in "C-1".
    // The casts to unsigned char are required, since the ctype functions are undefined for
    // negative char values.
    if (w->size() == 3 && std::isupper(static_cast<unsigned char>((*w)[0])) &&
        std::isxdigit(static_cast<unsigned char>((*w)[1])) && std::isxdigit(static_cast<unsigned char>((*w)[2]))) {
      info = WholeNumber(std::string_view(*w).substr(1), 16);
    }
    if (!info) fail("'" + *w + "' is not a command like C00 or SE9");
    // Letters count from A = 1, leaving 0 for no command: "SE9" gives command 19 and info 0xE9.
    cell.command = static_cast<std::uint8_t>((*w)[0] - 'A' + 1);
    cell.info = static_cast<std::uint8_t>(*info);
  }
  // The reverse is allowed: an instrument, a volume or a command may stand without a note.
  if (cell.note != kNoNote && cell.instrument == 0) fail("a note needs its instrument");
  return cell;
}

class Parser {
 public:
  // Keeps a reference, so the Song must outlive the parser.
  explicit Parser(Song& song) : song_(song) {}

  // 'instrument' and 'pattern' are tested first because they open a new section from wherever the
  // parser stands. The rest goes to the latest section opened: once pattern_ is set it stays set,
  // so later lines are rows, and song settings can be given only before the first instrument.
  void Take(const Line& line) {
    const std::string& key = line.Key();
    if (key == "instrument") {
      StartInstrument(line);
    } else if (key == "pattern") {
      StartPattern(line);
    } else if (pattern_) {
      PatternRow(line);
    } else if (instrument_) {
      InstrumentKey(line);
    } else {
      SongKey(line);
    }
  }

  // A line of a text that holds only instruments.
  void TakeInstrumentLine(const Line& line) {
    if (line.Key() == "instrument") {
      StartInstrument(line);
    } else if (instrument_) {
      InstrumentKey(line);
    } else {
      line.Fail("the instruments' text starts with an instrument");
    }
  }

  // Takes the place of Finish for a text without song settings or patterns, whose checks would
  // fail there.
  void FinishInstruments() {
    CheckLastInstrument();
    if (song_.instruments.empty()) throw ScoreError("the score has no instruments");
    CheckNumbering();
  }

  void Finish() {
    // Starting a new instrument or pattern checks the one before it; an instrument still open at
    // the end of the text has nothing after it to trigger that.
    CheckLastInstrument();
    if (song_.channels.empty()) throw ScoreError("the score sets no channels");
    if (song_.instruments.empty()) throw ScoreError("the score has no instruments");
    if (song_.patterns.empty()) throw ScoreError("the score has no patterns");
    if (song_.orders.empty()) throw ScoreError("the score has no order list");
    // Must pass before the cells are checked below: once numbers run 1 to N without gaps,
    // comparing a cell's instrument with the size of the list is enough to know that it exists.
    CheckNumbering();
    // This waits for the end because 'order' is a song setting and so comes before the patterns it
    // names. With patterns 0 and 1 defined, an order of 2 fails.
    for (int order : song_.orders) {
      if (order >= static_cast<int>(song_.patterns.size())) {
        throw ScoreError("the order list names pattern " + std::to_string(order) +
                         ", which the score does not define");
      }
    }
    for (std::size_t p = 0; p < song_.patterns.size(); ++p) {
      for (const auto& row : song_.patterns[p].rows) {
        for (const Cell& cell : row) {
          // A cell without an instrument holds 0 and passes.
          if (cell.instrument > song_.instruments.size()) {
            throw ScoreError("pattern " + std::to_string(p) + " uses instrument " +
                             std::to_string(cell.instrument) + ", which the score does not define");
          }
        }
      }
    }
  }

 private:
  void CheckLastInstrument() {
    if (instrument_) CheckInstrument(*instrument_);
    // Cleared so that a finished instrument is neither checked again nor extended.
    instrument_ = nullptr;
  }

  void CheckNumbering() const {
    for (std::size_t i = 0; i < song_.instruments.size(); ++i) {
      if (song_.instruments[i].number != static_cast<int>(i) + 1) {
        throw ScoreError("instruments must be numbered 1, 2, 3... in order");
      }
    }
  }

  void SongKey(const Line& line) {
    const std::string& key = line.Key();
    if (key == "title") {
      line.ExpectCount(1);
      song_.title = line.Text(1);
      if (song_.title.size() > 27) line.Fail("a title has at most 27 characters");
    } else if (key == "speed") {
      line.ExpectCount(1);
      song_.speed = line.Integer(1, 1, 254);
    } else if (key == "tempo") {
      line.ExpectCount(1);
      song_.tempo = line.Integer(1, 33, 255);
    } else if (key == "filesize") {
      line.ExpectCount(1);
      song_.fileSize = line.Integer(1, 1, 1 << 20);
    } else if (key == "channels") {
      // A second list would leave the sizes of mix and of the pattern rows in doubt, as both
      // follow the number of channels.
      if (!song_.channels.empty()) line.Fail("'channels' is given once");
      if (line.Count() < 1 || line.Count() > 16) line.Fail("'channels' takes 1 to 16 sides, L or R");
      for (std::size_t i = 1; i <= line.Count(); ++i) {
        if (line.Word(i) == "L") {
          song_.channels.push_back(Side::Left);
        } else if (line.Word(i) == "R") {
          song_.channels.push_back(Side::Right);
        } else {
          line.Fail("'" + line.Word(i) + "' is not a side, L or R");
        }
      }
      // Gives every channel a neutral factor, so 'mix' may be left out.
      song_.mix.assign(song_.channels.size(), 1.0);
    } else if (key == "mix") {
      if (song_.channels.empty() || line.Count() != song_.channels.size()) {
        line.Fail("'mix' comes after 'channels' with one factor per channel");
      }
      for (std::size_t i = 1; i <= line.Count(); ++i) song_.mix[i - 1] = line.Positive(i);
    } else if (key == "order") {
      if (line.Count() < 1) line.Fail("'order' takes pattern numbers");
      // Numbers are appended, so a long order list can be spread over several 'order' lines; the
      // limit below applies to their total.
      for (std::size_t i = 1; i <= line.Count(); ++i) song_.orders.push_back(line.Integer(i, 0, 99));
      if (song_.orders.size() > 253) line.Fail("the order list holds at most 253 patterns");
    } else {
      line.Fail("unknown setting '" + key + "'");
    }
  }

  void StartInstrument(const Line& line) {
    // This must come before emplace_back, which may move the instruments and leave instrument_
    // dangling.
    if (instrument_) CheckInstrument(*instrument_);
    if (!song_.patterns.empty()) line.Fail("instruments come before the patterns");
    line.ExpectCount(2);
    Instrument& ins = song_.instruments.emplace_back();
    ins.number = line.Integer(1, 1, 99);
    ins.name = line.Text(2);
    if (ins.name.size() > 27) line.Fail("an instrument name has at most 27 characters");
    // Kept for CheckInstrument, which runs when the instrument is complete and the current line is
    // a different one.
    ins.line = line.LineNumber();
    instrument_ = &ins;
    // Until this instrument has its own 'layer' line, layer settings are rejected instead of
    // reaching the previous instrument's layer.
    layer_ = nullptr;
  }

  // Instrument settings are matched first and unknown keys go on to the current layer, so an
  // instrument setting may also stand after a layer.
  void InstrumentKey(const Line& line) {
    Instrument& ins = *instrument_;
    const std::string& key = line.Key();
    if (key == "rate") {
      line.ExpectCount(1);
      ins.rate = line.Integer(1, 1024, 65535);
    } else if (key == "cycle") {
      line.ExpectCount(1);
      ins.cycle = line.Integer(1, 2, 250);
      // A period of `cycle` samples sounds at C-4 when the rate is cycle times its frequency: 32 *
      // 261.6256 rounds to 8372. This replaces any earlier 'rate', and a later 'rate' replaces
      // this.
      ins.rate = static_cast<int>(std::lround(ins.cycle * kMiddleC));
    } else if (key == "ref") {
      line.ExpectCount(1);
      auto note = ParseNote(line.Word(1));
      if (!note) line.Fail("'" + line.Word(1) + "' is not a note like A-2");
      ins.refNote = *note;
    } else if (key == "length") {
      line.ExpectCount(1);
      ins.length = line.Integer(1, 1, 65535);
    } else if (key == "loop") {
      line.ExpectCount(1);
      ins.loop = line.Integer(1, 2, 65535);
    } else if (key == "peak") {
      line.ExpectCount(1);
      ins.peak = line.Integer(1, 1, 127);
    } else if (key == "fade") {
      line.ExpectCount(1);
      ins.fade = line.Positive(1);
    } else if (key == "drive") {
      line.ExpectCount(1);
      ins.drive = line.Positive(1);
    } else if (key == "release") {
      line.ExpectCount(1);
      ins.releaseRows = line.Integer(1, 1, 63);
    } else if (key == "echo") {
      line.ExpectCount(2);
      ins.echoDelay = line.Positive(1);
      ins.echoFeedback = line.Positive(2);
      // RenderInstrument adds feedback times the already echoed sample one delay back, so a
      // feedback of 1 or more would never die away. A delay of 0 is how the renderer knows that
      // there is no echo.
      if (ins.echoDelay == 0 || ins.echoFeedback >= 1) line.Fail("'echo' takes a delay above 0 and a feedback below 1");
    } else if (key == "layer") {
      StartLayer(line);
    } else if (layer_) {
      LayerKey(line);
    } else {
      line.Fail("unknown instrument setting '" + key + "'");
    }
  }

  void StartLayer(const Line& line) {
    Layer& layer = instrument_->layers.emplace_back();
    // Set at once, because WaveShape and the settings that follow write through layer_, and
    // emplace_back may have moved the earlier layers.
    layer_ = &layer;
    // A repeatable default that differs between layers, so two noise layers don't produce the same
    // samples: the first layer of instrument 2 gets 2 * 7919 + 1 = 15839. A 'seed' line replaces
    // it.
    layer.seed = static_cast<std::uint32_t>(instrument_->number * 7919 + instrument_->layers.size());
    const std::string& kind = line.Word(1);
    if (kind == "sine" || kind == "square") {
      layer.source = kind == "sine" ? Source::Sine : Source::Square;
      layer.pitch = line.SweepAt(2);
    } else if (kind == "noise") {
      layer.source = Source::Noise;
      line.ExpectCount(1);
    } else if (kind == "fm") {
      layer.source = Source::Fm;
      // The ratio is a whole number so that the modulator also completes whole turns in a period,
      // which lets a looped sound repeat.
      layer.fmRatio = line.Integer(2, 1, 16);
      layer.fmIndex = line.SweepAt(3);
    } else if (kind == "wave") {
      layer.source = Source::Wave;
      WaveShape(line);
    } else {
      line.Fail("unknown layer '" + kind + "': sine, square, noise, fm or wave");
    }
  }

  // Band-limited shapes as sine-phase harmonic series, so that every period
  // begins at the centre value.
  void WaveShape(const Line& line) {
    std::vector<double>& h = layer_->harmonics;
    const std::string& shape = line.Word(2);
    const int kTop = 125;  // more than any period can carry
    if (shape == "harmonics") {
      if (line.Count() < 3) line.Fail("'wave harmonics' takes the amplitude of each harmonic");
      // Uses Number, not Positive, because a negative amplitude is meaningful: it flips that
      // harmonic's phase.
      for (std::size_t i = 3; i <= line.Count(); ++i) h.push_back(line.Number(i));
      return;
    }
    if (shape == "pulse") {
      line.ExpectCount(3);
      // The same 1/k series as the saw; PeriodicValue scales harmonic k by sin(pi k w) for the
      // current width w, which shapes it into a pulse.
      for (int k = 1; k <= kTop; ++k) h.push_back(1.0 / k);
      layer_->pwm = line.Positive(3);
      // The width swings from 0.5 down to 0.5 - pwm, so a swing of 0.4 reaches 0.1 and the bound
      // keeps it above 0. Zero is refused because PeriodicValue takes the pulse path only when pwm
      // is above 0.
      if (layer_->pwm == 0 || layer_->pwm >= 0.5) line.Fail("'wave pulse' takes a width swing above 0 and below 0.5");
      return;
    }
    line.ExpectCount(2);
    if (shape == "sine") {
      h = {1};
    } else if (shape == "saw") {
      for (int k = 1; k <= kTop; ++k) h.push_back(1.0 / k);
    } else if (shape == "square") {
      // Even harmonics are stored as 0 and not skipped, because the position in the list is the
      // harmonic's number.
      for (int k = 1; k <= kTop; ++k) h.push_back(k % 2 ? 1.0 / k : 0.0);
    } else if (shape == "triangle") {
      // Odd harmonics fall off as 1/k² with alternating sign: 1, 0, -1/9, 0, 1/25. The sign comes
      // from k / 2 in whole numbers, which is 0, 1, 2 for k = 1, 3, 5.
      for (int k = 1; k <= kTop; ++k) h.push_back(k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (k * k) : 0.0);
    } else {
      line.Fail("unknown wave '" + shape + "': sine, saw, square, triangle, pulse or harmonics");
    }
  }

  void LayerKey(const Line& line) {
    Layer& layer = *layer_;
    const std::string& key = line.Key();
    if (key == "amp") {
      if (line.Count() < 2 || line.Count() > 3) line.Fail("'amp' takes ATTACK DECAY [SUSTAIN]");
      layer.amp.attack = line.Positive(1);
      layer.amp.decay = line.Positive(2);
      // Without a third value sustain keeps its default of 0, so the sound decays to silence.
      if (line.Count() == 3) layer.amp.sustain = line.Positive(3);
    } else if (key == "level") {
      line.ExpectCount(1);
      // May be negative, which turns the layer's signal upside down in the mix.
      layer.level = line.Number(1);
    } else if (key == "start") {
      line.ExpectCount(1);
      layer.start = line.Positive(1);
    } else if (key == "bursts") {
      line.ExpectCount(2);
      layer.bursts = line.Integer(1, 1, 16);
      // With 3 bursts and a gap of 0.01 the envelope restarts at 0, 0.01 and 0.02 seconds, and the
      // last one runs on undisturbed. A gap of 0 turns the restarts off.
      layer.burstGap = line.Positive(2);
    } else if (key == "seed") {
      line.ExpectCount(1);
      layer.seed = static_cast<std::uint32_t>(line.Integer(1, 1, 1 << 30));
    } else if (key == "lowpass" || key == "highpass") {
      // Wave and fm layers thus keep Filter::None. The one-pole filters carry state from sample to
      // sample, whereas a periodic layer's value depends only on its position and time, so its
      // loop repeats.
      NeedSource(line, {Source::Sine, Source::Square, Source::Noise});
      layer.filter = key == "lowpass" ? Filter::Lowpass : Filter::Highpass;
      layer.filterHz = line.SweepAt(1);
    } else if (key == "bandpass") {
      NeedSource(line, {Source::Sine, Source::Square, Source::Noise});
      line.ExpectCount(2);
      layer.filter = Filter::Bandpass;
      // Equal ends and a time of 0 hold the lower corner still; the upper corner is a plain
      // number, without a sweep.
      layer.filterHz = {line.Positive(1), line.Positive(1), 0};
      layer.filterHighHz = line.Positive(2);
    } else if (key == "chord") {
      NeedSource(line, {Source::Wave, Source::Fm});
      if (line.Count() < 1) line.Fail("'chord' takes whole-number frequency ratios");
      // Drops the default {1}, so the list is exactly what the line gives. The count check above
      // keeps it from ending up empty, which CheckInstrument and PeriodicValue rely on when they
      // read chord[0].
      layer.chord.clear();
      // The first ratio stands for the root tone: with a cycle of 32, 'chord 4 5 6' repeats every
      // 128 samples, in which the tones make 4, 5 and 6 turns.
      for (std::size_t i = 1; i <= line.Count(); ++i) layer.chord.push_back(line.Integer(i, 1, 64));
    } else if (key == "span") {
      NeedSource(line, {Source::Wave});
      line.ExpectCount(1);
      layer.span = line.Integer(1, 1, 16);
    } else if (key == "cutoff") {
      NeedSource(line, {Source::Wave});
      layer.cutoff = line.SweepAt(1);
    } else if (key == "resonance") {
      NeedSource(line, {Source::Wave});
      line.ExpectCount(1);
      layer.resonance = line.Number(1);
      // LowpassGain divides by this value, so it has to stay clear of 0.
      if (layer.resonance < 0.1) line.Fail("'resonance' is at least 0.1");
    } else {
      line.Fail("unknown layer setting '" + key + "'");
    }
  }

  // Needs a current layer. It looks at the source that the 'layer' line set, so that a setting the
  // renderer would ignore or misapply is reported.
  void NeedSource(const Line& line, std::initializer_list<Source> sources) const {
    for (Source s : sources) {
      if (layer_->source == s) return;
    }
    line.Fail("'" + line.Key() + "' does not apply to this kind of layer");
  }

  // Tests what depends on several lines at once. It waits until the instrument is complete because
  // settings may come in any order, for example 'cycle' after the layers that need it.
  void CheckInstrument(const Instrument& ins) const {
    auto fail = [&](const std::string& what) {
      throw ScoreError("instrument " + std::to_string(ins.number) + " (line " +
                       std::to_string(ins.line) + "): " + what);
    };
    if (ins.rate == 0) fail("needs a 'rate' or a 'cycle'");
    if (ins.length == 0) fail("needs a 'length'");
    if (ins.layers.empty()) fail("needs at least one layer");
    if (ins.loop > ins.length) fail("loops more bytes than it has");
    // The fade works on the last samples, which are the very ones that a loop repeats.
    if (ins.loop && ins.fade > 0) fail("a looped sound cannot fade out");
    for (const Layer& layer : ins.layers) {
      bool periodic = layer.source == Source::Wave || layer.source == Source::Fm;
      if (periodic && ins.cycle == 0) fail("a wave or fm layer needs the instrument's 'cycle'");
      // A loop that starts and ends on a period boundary starts at the centre
      // value, which is also what the card reads just past the sample's end.
      int period = ins.cycle * layer.chord[0] * layer.span;
      // With a cycle of 32 and a chord starting at 4, the period is 128: a length of 512 with a
      // loop of 256 passes, a length of 500 does not. The cycle check above rules out a division
      // by zero here, and layers that aren't periodic skip the division.
      if (periodic && ins.loop && (ins.loop % period || ins.length % period)) {
        fail("a looped wave needs its length and its loop in whole periods of " +
             std::to_string(period) + " samples");
      }
    }
  }

  void StartPattern(const Line& line) {
    if (instrument_) CheckInstrument(*instrument_);
    instrument_ = nullptr;
    if (song_.channels.empty()) line.Fail("'channels' comes before the patterns");
    // Word(2) is read only when there are three values, as in 'pattern 3 level 0.8'.
    if (line.Count() != 1 && (line.Count() != 3 || line.Word(2) != "level")) {
      line.Fail("'pattern' takes its number, then 'level' and a factor if any");
    }
    int number = line.Integer(1, 0, 99);
    // The number must equal the pattern's index, since the order list is checked against the
    // patterns by position.
    if (number != static_cast<int>(song_.patterns.size())) {
      line.Fail("patterns must be numbered 0, 1, 2... in order");
    }
    pattern_ = &song_.patterns.emplace_back();
    if (line.Count() == 3) pattern_->level = line.Positive(3);
    // Every row and channel gets an empty cell up front, so PatternRow can write by index, and
    // rows or channels that the text leaves out stay empty.
    pattern_->rows.assign(kRows, std::vector<Cell>(song_.channels.size()));
    // One below the first row, so that row 0 is accepted.
    lastRow_ = -1;
  }

  void PatternRow(const Line& line) {
    // Caught before Integer so that a misplaced setting such as 'tempo' gets a message that
    // explains the order of sections.
    if (line.Key().find_first_not_of("0123456789") != std::string::npos) {
      line.Fail("a pattern line starts with its row number (settings come before the instruments)");
    }
    int row = line.Integer(0, 0, kRows - 1);
    // Gaps are fine, but a repeated row is refused, as it would overwrite cells already read.
    if (row <= lastRow_) line.Fail("rows must come in increasing order");
    lastRow_ = row;
    // Starts with one cell and opens another at each bar, so '12 C-4 01 | ... | E-4 02' gives
    // three cells, the middle one dotted. A bar right after the row number leaves channel 0 empty.
    std::vector<std::vector<std::string>> cells(1);
    for (std::size_t i = 1; i < line.Words().size(); ++i) {
      if (line.Words()[i] == "|") {
        cells.emplace_back();
      } else {
        cells.back().push_back(line.Words()[i]);
      }
    }
    if (cells.size() > song_.channels.size()) line.Fail("more cells than channels");
    for (std::size_t c = 0; c < cells.size(); ++c) {
      pattern_->rows[row][c] = ParseCell(line, cells[c], static_cast<int>(c));
    }
  }

  // The three pointers below point into vectors inside this Song or its instruments, so each is
  // set anew whenever its vector grows.
  Song& song_;
  Instrument* instrument_ = nullptr;
  Layer* layer_ = nullptr;
  Pattern* pattern_ = nullptr;
  int lastRow_ = -1;
};

// Hands each line of the text that holds words to take; a mistake's message
// is led by the score's name.
template <typename Take>
void ReadLines(std::string_view text, const std::string& name, Take take) {
  try {
    int number = 0;
    std::size_t begin = 0;
    // The '<=' lets the last line be read without a newline at its end; begin then becomes size +
    // 1 and ends the loop. Empty text counts as one line without words.
    while (begin <= text.size()) {
      std::size_t end = text.find('\n', begin);
      if (end == std::string_view::npos) end = text.size();
      // Counts blank and comment lines too, so the numbers in messages match those in an editor.
      ++number;
      auto words = Tokens(text.substr(begin, end - begin), number);
      if (!words.empty()) take(Line(std::move(words), number));
      begin = end + 1;
    }
  } catch (const ScoreError& e) {
    throw ScoreError(name + ": " + e.what());
  }
}

}  // namespace

Song ParseScore(std::string_view text, const std::string& name) {
  Song song;
  Parser parser(song);
  ReadLines(text, name, [&](const Line& line) { parser.Take(line); });
  try {
    // Runs outside ReadLines, so its errors need their own catch to get the score's name in front.
    parser.Finish();
  } catch (const ScoreError& e) {
    throw ScoreError(name + ": " + e.what());
  }
  return song;
}

// Uses the same Parser on a scratch Song and keeps just its instruments. 'pattern' and song
// settings are not recognised here: they fail as unknown settings, or as a wrong start when no
// instrument is open yet.
std::vector<Instrument> ParseInstruments(std::string_view text, const std::string& name) {
  Song song;
  Parser parser(song);
  ReadLines(text, name, [&](const Line& line) { parser.TakeInstrumentLine(line); });
  try {
    parser.FinishInstruments();
  } catch (const ScoreError& e) {
    throw ScoreError(name + ": " + e.what());
  }
  // The explicit move is needed because a member of a local variable is not moved on return by
  // itself.
  return std::move(song.instruments);
}

}  // namespace composer
