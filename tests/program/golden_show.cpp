/*
 * Boils one headless run down to a short text and tells how two such texts differ. MakeGolden runs
 * the program with a WAV output added and walks the trace once: frame lines pile up in a
 * FrameStretch, other lines are copied through, and the WAV file's size and checksum close the
 * text. GoldenDifference works on the texts alone and needs no run.
 */
#include "golden_show.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "show_runs.h"
#include "support/process.h"

namespace quality {

const std::vector<GoldenRun> kGoldenRuns = {
    {"show.txt", {}},
    {"show-esc-6900.txt", {"--esc-at-tick", "6900"}},
};

namespace {

// Passing the previous result back in continues the checksum, so pieces fed in turn give the CRC
// of the whole; 0 starts a new one.
std::uint32_t Crc(std::uint32_t crc, const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string Hex(std::uint32_t value) {
  // Eight hex digits and the terminating null, the most a 32-bit value needs.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The frame lines since the last enter, summed up on one line.
class FrameStretch {
 public:
  void Add(const host_tests::TraceLine& frame) {
    if (count_ == 0) first_ = frame.value;
    last_ = frame.value;
    last_tick_ = frame.tick;
    // The newline makes line boundaries count: "ab", "c" and "a", "bc" give different sums.
    crc_ = Crc(crc_, frame.line + "\n");
    ++count_;
  }
  // Writes the summary, if there were frames, and starts a new stretch.
  void Flush(std::ostream& out) {
    if (count_ != 0) {
      out << last_tick_ << "\tframes\t" << count_ << "\tfirst " << first_ << "\tlast " << last_ << "\tall "
          << Hex(crc_) << '\n';
    }
    *this = FrameStretch();
  }

 private:
  std::size_t count_ = 0;
  std::string first_, last_;
  std::uint64_t last_tick_ = 0;
  std::uint32_t crc_ = 0;
};

std::string FileCrc(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "missing";
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::string block(1 << 16, '\0');
  // A short last read fails but still leaves its bytes in gcount, so the second test keeps the
  // tail: 70,000 bytes come as 65,536, then 4,464, then 0, which ends the loop.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    block.resize(static_cast<std::size_t>(in.gcount()));
    crc = Crc(crc, block);
    size += block.size();
    block.resize(1 << 16);
  }
  return std::to_string(size) + " bytes\tcrc " + Hex(crc);
}

}  // namespace

GoldenText MakeGolden(const std::string& program, const GoldenRun& run, const std::string& folder) {
  const std::string wav = folder + "/sound.wav";
  std::vector<std::string> extra = run.extra;
  extra.insert(extra.end(), {"--wav", wav});
  const ShowRun show = RunHeadless(program, extra, folder);
  if (show.status != 0) return {false, "the run ended with status " + std::to_string(show.status) + ": " + show.err};

  std::ostringstream out;
  out << "# corvaxil --headless --port 1";
  // Lists run.extra, not extra, since the WAV path changes with the folder and would make equal
  // runs differ.
  for (const std::string& arg : run.extra) out << ' ' << arg;
  out << "\n# Regenerate with `ninja -C build golden` when the pictures or the song change on purpose.\n";
  FrameStretch frames;
  for (const host_tests::TraceLine& e : host_tests::TraceLines(show.trace)) {
    if (e.kind == "frame") {
      frames.Add(e);
      continue;
    }
    // Other kinds don't close the stretch, so a quit line stands above the summary of the frames
    // around it.
    if (e.kind == "enter" || e.kind == "end") frames.Flush(out);
    out << e.line << '\n';
  }
  out << "wav\t" << FileCrc(wav) << '\n';
  return {true, out.str()};
}

std::string GoldenDifference(const std::string& expected, const std::string& actual, std::size_t limit) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  const auto want = lines(expected);
  const auto got = lines(actual);
  // Lines not matched one for one in the other text, in their own order.
  auto unmatched = [limit](const std::vector<std::string>& from, const std::vector<std::string>& in) {
    std::map<std::string, int> left;
    for (const auto& line : in) ++left[line];
    std::vector<std::string> out;
    std::size_t count = 0;
    for (const auto& line : from) {
      // Each match uses up one copy: a line twice in from and once in in is reported once.
      if (left[line]-- > 0) continue;
      // Counting goes on past limit for the closing line: 23 unmatched with limit 20 give 20 lines
      // and "... 3 more".
      if (++count <= limit) out.push_back(line);
    }
    if (count > limit) out.push_back("... " + std::to_string(count - limit) + " more");
    return out;
  };
  std::ostringstream report;
  for (const auto& line : unmatched(want, got)) report << "- " << line << '\n';
  for (const auto& line : unmatched(got, want)) report << "+ " << line << '\n';
  return report.str();
}

}  // namespace quality
