#include "output/png_sequence.h"

#include <algorithm>

namespace output {
namespace {

// One core is the show's; more than eight add little on a shared machine.
unsigned SpareCores() { return std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1; }

}  // namespace

PngSequence::PngSequence(unsigned workers) {
  if (workers == 0) workers = SpareCores();
  // Two pictures a worker keep every worker busy while the show makes the next.
  limit_ = 2 * workers;
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

PngSequence::~PngSequence() {
  Finish();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool PngSequence::Add(std::string path, IndexedPicture picture) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return added_ - done_ < limit_; });
  if (failed()) return false;
  waiting_.push_back({added_++, std::move(path), std::move(picture)});
  changed_.notify_all();
  return true;
}

bool PngSequence::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done_ == added_; });
  return !failed();
}

void PngSequence::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();

    const std::vector<std::uint8_t> png = failed() ? std::vector<std::uint8_t>() : EncodePng(job.picture);
    lock.lock();
    changed_.wait(lock, [&] { return done_ == job.number; });
    lock.unlock();
    // This file's turn: the workers write one at a time, in order.
    std::string why;
    const bool written = failed() || WriteEncoded(job.path, png, &why);
    lock.lock();
    if (!written) {
      failed_path_ = job.path;
      problem_ = why.empty() ? "the file could not be written" : why;
      failed_ = true;
    }
    ++done_;
    changed_.notify_all();
  }
}

}  // namespace output
