// Whole headless shows of the built program, many at once: each run's
// output goes to files in its own folder, so runs started from several
// threads share no pipes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quality {

struct ShowRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  std::string trace;
};

// Runs program with "--headless --port 1 --trace <folder>/trace.txt" and
// extra; folder must exist and is left holding what the run wrote.
ShowRun RunHeadless(const std::string& program, const std::vector<std::string>& extra, const std::string& folder);

// Calls each(i) for i = 0..count-1, spread over the machine's cores.
void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& each);

}  // namespace quality
