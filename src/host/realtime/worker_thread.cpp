/*
 * Runs posted work in order on one thread, fed by a queue under a mutex.
 */
#include "host/realtime/worker_thread.h"

#include <utility>

namespace host {

WorkerThread::~WorkerThread() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
    if (!thread_.joinable()) thread_ = std::thread(&WorkerThread::Run, this);
  }
  wake_.notify_one();
}

void WorkerThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return closing_ || !pending_.empty(); });
    // Closing alone does not end the loop; the queue drains first.
    if (pending_.empty()) return;  // closing, and nothing left
    std::function<void()> work = std::move(pending_.front());
    pending_.pop_front();
    // Unlocked while working, so that Post does not block, even when the work itself calls it.
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace host
