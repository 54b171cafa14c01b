// A run of PNG files, one a frame, encoded on worker threads while the show
// goes on. The files are put in place in the order they were added, so the
// first that fails is the last one tried: nothing after it is written, and
// its reason is the one kept. At most a few pictures wait at any time; Add
// waits for the workers when that many do.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/png_writer.h"

namespace output {

class PngSequence {
 public:
  // workers 0: as many as the machine has cores to spare.
  explicit PngSequence(unsigned workers = 0);
  ~PngSequence();  // finishes what was added
  PngSequence(const PngSequence&) = delete;
  PngSequence& operator=(const PngSequence&) = delete;

  // Queues the picture for a file at path. False once a file has failed:
  // from then on nothing more is taken.
  bool Add(std::string path, IndexedPicture picture);
  // Waits until every picture added is written or dropped; false if a file failed.
  bool Finish();
  // Whether a file has failed; safe to ask at any time.
  bool failed() const { return failed_.load(); }
  // The first failed file's path and why it failed; read after Finish.
  const std::string& failed_path() const { return failed_path_; }
  const std::string& problem() const { return problem_; }

 private:
  struct Job {
    std::uint64_t number;
    std::string path;
    IndexedPicture picture;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;  // added, not yet taken by a worker
  std::uint64_t added_ = 0;
  std::uint64_t done_ = 0;  // the files written or dropped, in order: the next one's number
  std::size_t limit_;       // pictures added and not yet done
  bool closing_ = false;
  std::atomic<bool> failed_{false};
  std::string failed_path_;
  std::string problem_;
  std::vector<std::thread> workers_;
};

}  // namespace output
