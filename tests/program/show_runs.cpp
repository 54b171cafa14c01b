/*
 * Runs the program headless as a child process and spreads such runs over threads. Each run sends
 * its stdout, stderr and trace to files in the caller's folder, which are read back into a ShowRun
 * after the child has ended. Runs going on at the same time therefore need a folder each, since
 * the file names are fixed.
 */
#include "show_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/process.h"

extern char** environ;

namespace quality {

ShowRun RunHeadless(const std::string& program, const std::vector<std::string>& extra, const std::string& folder) {
  std::vector<std::string> args{program, "--headless", "--port", "1", "--trace", folder + "/trace.txt"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string out = folder + "/stdout.txt";
  const std::string err = folder + "/stderr.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ShowRun run;
  // If the spawn fails, status stays -1 and there is no child to wait for.
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = host_tests::ReadFile(out);
  run.err = host_tests::ReadFile(err);
  run.trace = host_tests::ReadFile(folder + "/trace.txt");
  return run;
}

void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& each) {
  std::atomic<std::size_t> next{0};
  // hardware_concurrency may return 0 when the count is unknown, and one worker is still needed
  // then.
  std::vector<std::thread> workers(std::max(1u, std::thread::hardware_concurrency()));
  for (auto& worker : workers) {
    worker = std::thread([&] {
      // fetch_add hands each index to exactly one worker, so a long run holds up only its own
      // thread. The callback must itself be fit for concurrent calls.
      for (std::size_t i; (i = next.fetch_add(1)) < count;) each(i);
    });
  }
  for (auto& worker : workers) worker.join();
}

}  // namespace quality
