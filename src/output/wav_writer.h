// The card's sound as a WAV file: 16-bit stereo PCM at the output rate.
// The sizes in the header are filled in when the file is finished.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "output/output_file.h"

namespace output {

class WavWriter {
 public:
  explicit WavWriter(const std::string& path);
  bool ok() const { return file_.ok() && good_; }

  // Interleaved left, right samples.
  void Append(std::span<const std::int16_t> stereo);
  // Fixes the header and puts the file in place; false on any failure.
  bool Finish();

 private:
  void WriteHeader(std::uint32_t data_bytes);

  OutputFile file_;
  std::uint64_t data_bytes_ = 0;
  bool good_ = true;
};

}  // namespace output
