// ffmpeg as a child process, in one source a system (ffmpeg_process_posix.cpp,
// ffmpeg_process_windows.cpp): the picture and the sound go to it on two
// pipes, its descriptors 3 and 4, and a stream it writes to, if any, is its
// descriptor 5. It runs apart from the show's console signals, and ends with
// the program where the system allows (Windows: a job object).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace output {

inline constexpr int kVideoFd = 3;
inline constexpr int kAudioFd = 4;
inline constexpr int kOutputFd = 5;

#ifdef _WIN32
inline constexpr char kSearchPathSeparator = ';';
inline constexpr std::string_view kFfmpegName = "ffmpeg.exe";
#else
inline constexpr char kSearchPathSeparator = ':';
inline constexpr std::string_view kFfmpegName = "ffmpeg";
#endif
// The folders programs are looked for in (PATH), UTF-8.
std::string ProgramSearchPath();
bool IsProgram(const std::string& path);

class FfmpegProcess {
 public:
  FfmpegProcess();
  ~FfmpegProcess();  // ends ffmpeg if it still runs
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  // Starts program with args (the program's name not among them); output
  // is the stream for descriptor 5, or null. False, with the reason, if
  // the pipes or the process could not be made.
  bool Start(const std::string& program, const std::vector<std::string>& args, std::FILE* output,
             std::string& problem);
  bool started() const;

  // Gives each pipe what it takes of its bytes, waiting up to `wait` for
  // either to take any: per pipe (video, audio) the bytes taken, or -1 once
  // ffmpeg has gone. The bytes offered again next time start with those
  // not yet taken.
  std::array<long, 2> Offer(std::span<const std::uint8_t> video, std::span<const std::uint8_t> audio,
                            std::chrono::milliseconds wait);
  // ffmpeg sees the end of its inputs.
  void ClosePipes();
  // ffmpeg's processor time so far, in any unit that grows with it.
  std::uint64_t CpuTime() const;

  struct Exit {
    bool ended = false;
    bool normal = false;  // it exited (rather than being killed by a signal)
    int code = 0;
    std::string problem;  // why it could not be waited for
  };
  // Whether it has ended, and how; a process that ended is reaped.
  Exit Poll();
  // Ends it, with what it started, and reaps it.
  void Kill();

 private:
  struct System;
  std::unique_ptr<System> system_;
};

}  // namespace output
