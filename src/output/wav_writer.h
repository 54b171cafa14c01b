// The card's sound as a WAV file: 16-bit stereo PCM at the output rate.
// The sizes in the header are filled in when the file is finished; on a
// stream, which can't go back, they say the length is unknown.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "output/output_file.h"

namespace output {

class WavWriter {
 public:
  explicit WavWriter(const std::string& path);
  bool ok() const { return file_.ok() && problem_.empty(); }
  const std::string& problem() const { return problem_.empty() ? file_.problem() : problem_; }

  // Interleaved left, right samples.
  void Append(std::span<const std::int16_t> stereo);
  // Fixes the header and writes everything out; false on any failure.
  bool Finish();
  // Puts the finished file in place.
  bool Commit() { return file_.Commit(); }

 private:
  void WriteHeader(std::uint32_t data_bytes);

  OutputFile file_;
  std::uint64_t data_bytes_ = 0;
  std::string problem_;
};

}  // namespace output
