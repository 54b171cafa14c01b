// A small, strict S3M reader for checking the committed module: it unpacks
// everything the players look at and refuses anything malformed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace song_test {

struct Sample {
  int type = 0;
  long length = 0;
  long loopBegin = 0;
  long loopEnd = 0;
  bool looped = false;
  long c2spd = 0;
  int defaultVolume = 0;
  long offset = 0;  // of the sample data in the file
  std::string fileName;
  std::vector<std::uint8_t> data;
};

struct Entry {
  int channel = 0;
  int note = -1;        // note byte, -1 for none
  int instrument = 0;   // 0 for none
  int volume = -1;      // -1 for none
  int command = 0;      // 0 for none, 1 = A ... 26 = Z
  int info = 0;
};

using Row = std::vector<Entry>;

struct Pattern {
  std::vector<Row> rows;  // always 64
};

struct Module {
  std::size_t fileSize = 0;
  int fileType = 0;
  int trackerVersion = 0;
  int sampleFormat = 0;
  int speed = 0;
  int tempo = 0;
  std::array<int, 32> channels{};
  std::vector<int> orders;  // every order byte, the end marker included
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
};

// Throws std::runtime_error naming what is wrong.
Module ReadModule(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// data/music.s3m, read once.
const Module& CommittedModule();

// The entries of the rows the order list plays, in playing order: each
// pattern up to its end or to the row that breaks (command C).
std::vector<Entry> PlayedEntries(const Module& m);

// The sample's period from its file name field, "cycle N"; 0 for a drum.
int CycleOf(const Sample& s);

}  // namespace song_test
