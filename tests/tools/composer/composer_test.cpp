// The composer: the committed module is exactly what the score makes, and a
// bad score gets one clear message and leaves the output alone.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/s3m_reader.h"

namespace song_test {
namespace {

namespace fs = std::filesystem;

// Runs the real composer program through the shell on scores written to a scratch folder, then
// judges its exit status, its error text and the module it wrote. Compose does the running and
// hands back an Outcome, whose status stays -1 unless the program exited by itself. Good scores
// are read back with ReadModule and checked value by value. Bad ones are made from kFixture by
// replacing one piece of its text, so its wording and line numbers are shared by nearly every case
// here.
struct Outcome {
  int status = -1;
  std::string errors;
};

// One folder per test process: CTest runs the cases side by side.
struct ScratchFolder {
  // The process number keeps cases that run at once out of each other's files, since each has its
  // own errors.txt and bad.score.
  fs::path dir = fs::path(CORVAXIL_BINARY_DIR) / ("song_composer_test." + std::to_string(getpid()));
  ScratchFolder() { fs::create_directories(dir); }
  ~ScratchFolder() { fs::remove_all(dir); }
};

fs::path WorkDir() {
  // Made at the first call and removed when the process exits, so the tests of one process share
  // the folder and give their files different names.
  static const ScratchFolder folder;
  return folder.dir;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string rather than an error.
  text << in.rdbuf();
  return text.str();
}

// Both paths go to the shell in single quotes, so spaces in them survive but a single quote would
// end the argument early. Each run overwrites errors.txt, so its text is read before returning.
Outcome Compose(const fs::path& score, const fs::path& output) {
  fs::path errors = WorkDir() / "errors.txt";
  std::string command = std::string("'") + CORVAXIL_COMPOSER + "' '" + score.string() + "' '" +
                        output.string() + "' 2>'" + errors.string() + "'";
  int status = std::system(command.c_str());
  // system() gives a wait status, not the exit code. A program killed by a signal has no exit code
  // and is reported as -1, which matches none of the statuses the tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(errors)};
}

TEST(SongComposer, RegeneratesTheCommittedModule) {
  fs::path output = WorkDir() / "regenerated.s3m";
  Outcome run = Compose(CORVAXIL_SOURCE_DIR "/tools/composer/song.score", output);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.errors.empty()) << run.errors;
  // Compared inside EXPECT_TRUE so that a difference prints the advice below and not the bytes of
  // two whole modules.
  EXPECT_TRUE(ReadFileBytes(output.string()) == ReadFileBytes(CORVAXIL_SOURCE_DIR "/data/music.s3m"))
      << "data/music.s3m is not what tools/composer/song.score makes; run `ninja song`";
}

const std::string kFixture = R"(title "fixture"
channels L R
mix 0.5 1
order 0
instrument 1 "beep"
  cycle 32
  length 64
  loop 32
  layer wave square
pattern 0
00 C-4 01 64 ... | ... .. .. ...
02 ... .. 00 ...
)";

TEST(SongComposer, WritesASmallScore) {
  fs::path score = WorkDir() / "small.score", output = WorkDir() / "small.s3m";
  WriteText(score, kFixture);
  Outcome run = Compose(score, output);
  ASSERT_EQ(run.status, 0) << run.errors;
  Module m = ReadModule(ReadFileBytes(output.string()));
  EXPECT_EQ(m.orders, (std::vector<int>{0, 255}));  // the end marker keeps the count even
  ASSERT_EQ(m.samples.size(), 1u);
  // 8372 samples a second over 32 samples a period is 261.6 Hz, middle C.
  EXPECT_EQ(m.samples[0].c2spd, 8372);  // 32 samples a period, in tune at C-4
  EXPECT_EQ(m.samples[0].loopBegin, 32);
  EXPECT_EQ(m.samples[0].loopEnd, 64);
  // A loop of whole periods starts at the centre value, as every sample does.
  EXPECT_EQ(m.samples[0].data[0], 0x80);
  // Sample 32 is both the loop's first sample and the start of the second period, so the jump back
  // from the loop's end lands on the centre value.
  EXPECT_EQ(m.samples[0].data[32], 0x80);
  ASSERT_EQ(m.patterns[0].rows[0].size(), 1u);
  // S3M packs a note as octave in the high four bits and semitone in the low four: C-4 is octave
  // 4, semitone 0.
  EXPECT_EQ(m.patterns[0].rows[0][0].note, 0x40);
  // The cell says 64 and the first channel's mix is 0.5, so 32 is stored.
  EXPECT_EQ(m.patterns[0].rows[0][0].volume, 32);  // through the channel's fader
  EXPECT_EQ(m.patterns[0].rows[2][0].volume, 0);
}

// A pattern's level scales its volumes with the channel's fader, and the
// release written before a restart counts it too.
TEST(SongComposer, ScalesAPatternByItsLevel) {
  std::string text = kFixture;
  // The counts 9 and 16 are the lengths of the pieces searched for, and must change with them.
  text.replace(text.find("pattern 0"), 9, "pattern 0 level 0.5");
  text.replace(text.find("02 ... .. 00 ..."), 16, "04 C-4 01 64 ...");
  fs::path score = WorkDir() / "level.score", output = WorkDir() / "level.s3m";
  WriteText(score, text);
  Outcome run = Compose(score, output);
  ASSERT_EQ(run.status, 0) << run.errors;
  Module m = ReadModule(ReadFileBytes(output.string()));
  EXPECT_EQ(m.patterns[0].rows[0][0].volume, 16);  // 64 through 0.5 and 0.5
  // The score has no row 02 any more, so the one entry here is the release the composer added
  // ahead of the note on row 4.
  ASSERT_EQ(m.patterns[0].rows[2].size(), 1u);
  EXPECT_EQ(m.patterns[0].rows[2][0].volume, 8);  // the release, halfway down
}

// A looped note still sounds when the next one restarts its voice, so its
// second half falls to volume 0 on the row before, in even steps (the card
// takes a volume at once too); a one-shot that has ended needs nothing.
TEST(SongComposer, ReleasesAVoiceBeforeANoteRestartsIt) {
  std::string text = kFixture;
  // Channel 0 plays the looped beep on rows 0, 4 and 8; channel 1 plays the one-shot on rows 4 and
  // 8.
  text.replace(text.find("02 ... .. 00 ..."), 16, "04 C-4 01 64 ... | C-4 02 64 ...\n08 C-4 01 64 ... | C-4 02 64 ...");
  // 16 samples at 8363 a second last about 2 ms, so the one-shot is over long before its next
  // note.
  text.replace(text.find("pattern 0"), 9, "instrument 2 \"tick\"\n  rate 8363\n  length 16\n  layer noise\npattern 0");
  fs::path score = WorkDir() / "release.score", output = WorkDir() / "release.s3m";
  WriteText(score, text);
  Outcome run = Compose(score, output);
  ASSERT_EQ(run.status, 0) << run.errors;
  Module m = ReadModule(ReadFileBytes(output.string()));
  // Looks the channel up by number, because a row lists only channels that have an entry. -1 means
  // the row has none for this channel.
  auto volume_at = [&](int row, int channel) {
    for (const Entry& e : m.patterns[0].rows[row]) {
      if (e.channel == channel) return e.volume;
    }
    return -1;
  };
  // The note holds from row 0 to row 4, so its second half is rows 2 and 3: 32 falls to 16, then
  // to 0.
  EXPECT_EQ(volume_at(2, 0), 16);  // half of the 32 the fader makes of 64
  EXPECT_EQ(volume_at(3, 0), 0);
  EXPECT_EQ(volume_at(7, 0), 0);
  EXPECT_EQ(volume_at(7, 1), -1);  // the short one-shot has ended
}

// One edit to kFixture and the message it must bring. Only the first place where find occurs is
// changed.
struct BadScore {
  const char* what;
  const char* find;     // text of the fixture to replace
  const char* replace;
  const char* message;  // expected in the one line of errors
};

const BadScore kBadScores[] = {
    {"unknown setting", "channels L R", "channels L R\nvolume 3", "line 3: unknown setting 'volume'"},
    {"bad side", "channels L R", "channels L X", "line 2: 'X' is not a side"},
    {"fader for each channel", "mix 0.5 1", "mix 0.5", "line 3: 'mix' comes after 'channels' with one factor per channel"},
    {"note without instrument", "00 C-4 01 64", "00 C-4 .. 64", "line 11: channel 0: a note needs its instrument"},
    {"volume too high", "00 C-4 01 64", "00 C-4 01 65", "'65' is not a volume 00..64"},
    {"not a note", "00 C-4 01 64", "00 H-4 01 64", "'H-4' is not a note"},
    {"rows out of order", "02 ... .. 00 ...", "00 ... .. 00 ...", "line 12: rows must come in increasing order"},
    {"too many cells", "02 ... .. 00 ...", "02 | | ", "line 12: more cells than channels"},
    {"missing pattern", "order 0", "order 0 1", "names pattern 1, which the score does not define"},
    {"missing instrument", "00 C-4 01 64", "00 C-4 02 64", "pattern 0 uses instrument 2"},
    {"loop off the period", "loop 32", "loop 40", "whole periods of 32 samples"},
    {"setting for another layer kind", "layer wave square", "layer wave square\n  lowpass 500",
     "'lowpass' does not apply to this kind of layer"},
    {"negative frequency", "layer wave square", "layer sine -40", "'-40' must not be negative"},
    {"unclosed quote", "title \"fixture\"", "title \"fixture", "line 1: unclosed quote"},
    {"echo that grows", "  loop 32\n", "  loop 32\n  echo 0.01 1\n", "'echo' takes a delay above 0 and a feedback below 1"},
    {"span for a noise", "layer wave square", "layer noise\n  span 2", "'span' does not apply to this kind of layer"},
    {"loop off a span", "layer wave square", "layer wave square\n  span 3", "whole periods of 96 samples"},
    {"pulse past its width", "layer wave square", "layer wave pulse 0.5", "a width swing above 0 and below 0.5"},
    {"restart on the next row", "02 ... .. 00 ...", "01 C-4 01 64 ...",
     "pattern 0 row 1 channel 0: the note cuts the one on the row before while it still sounds"},
    {"pattern level without a factor", "pattern 0", "pattern 0 level",
     "line 10: 'pattern' takes its number, then 'level' and a factor if any"},
    {"file too small", "channels L R", "channels L R\nfilesize 100", "more than the 100 of 'filesize'"},
};

// GoogleTest finds this by its name and parameter type, in the namespace of BadScore, and prints
// the case's words in place of the struct's raw bytes.
void PrintTo(const BadScore& bad, std::ostream* out) { *out << bad.what; }

class SongComposerRejects : public testing::TestWithParam<BadScore> {};

TEST_P(SongComposerRejects, WithOneMessageAndNoOutput) {
  const BadScore& bad = GetParam();
  std::string text = kFixture;
  std::size_t at = text.find(bad.find);
  // An edit whose text is no longer in the fixture stops here, before replace() would throw for a
  // position out of range.
  ASSERT_NE(at, std::string::npos) << bad.what;
  text.replace(at, std::string(bad.find).size(), bad.replace);
  fs::path score = WorkDir() / "bad.score", output = WorkDir() / "bad.s3m";
  WriteText(score, text);
  // Something must already be there to show that a refused score leaves the old output alone.
  WriteText(output, "earlier contents");

  Outcome run = Compose(score, output);
  EXPECT_EQ(run.status, 1);
  // rfind from position 0 can match only at the very start, so this tests the prefix: the
  // program's name, then the score's path.
  EXPECT_EQ(run.errors.rfind("corvaxil_composer: " + score.string() + ": ", 0), 0u) << run.errors;
  EXPECT_NE(run.errors.find(bad.message), std::string::npos) << run.errors;
  // Exactly one line end: one message, and nothing after the first fault.
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  EXPECT_EQ(ReadText(output), "earlier contents");
  // The composer writes to this name before renaming, so it must not be left behind either.
  EXPECT_FALSE(fs::exists(output.string() + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SongComposerRejects, testing::ValuesIn(kBadScores),
                         [](const testing::TestParamInfo<BadScore>& param) {
                           // Test names may hold only letters, digits and underscores, so "bad
                           // side" becomes bad_side. They must also differ, so no two cases may
                           // share the same words.
                           std::string name;
                           for (const char* c = param.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

TEST(SongComposer, MissingScoreOrArguments) {
  fs::path output = WorkDir() / "none.s3m";
  // Removed first, so that a file found after the run could only come from it.
  fs::remove(output);
  Outcome run = Compose(WorkDir() / "no-such.score", output);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot read"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(output));

  int status = std::system((std::string("'") + CORVAXIL_COMPOSER + "' 2>/dev/null").c_str());
  // A wrong number of arguments exits with 2, apart from the 1 of a score that cannot be used.
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace song_test
