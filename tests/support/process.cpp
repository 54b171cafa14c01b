/*
 * Starts programs with fork and exec and gathers what they write. A Child holds the read ends of
 * its pipes and, if asked for, a terminal's master side; WaitForOutput may take part of the output
 * into read_, and Wait puts the rest behind it, reaps the process and sets pid_ to -1, so that
 * later signals and the destructor leave that number alone. VirtualDisplay starts its server in a
 * similar way and learns the display number through a pipe. The trace functions split a text log
 * into fields and poll it while another process writes it.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace host_tests {
namespace {

// The exec calls need a null pointer after the last entry. The pointers lead into the caller's
// strings, so those must stay alive and unchanged while the result is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads every given descriptor to its end, at once, so no pipe fills up.
void Drain(std::vector<std::pair<int, std::string*>> sources) {
  std::array<char, 65536> buffer{};
  while (!sources.empty()) {
    std::vector<pollfd> fds;
    for (auto& s : sources) fds.push_back({s.first, POLLIN, 0});
    // After an interrupted poll, revents still holds the 0 set above, so the loop below skips the
    // entries and polling starts again.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    // Goes backwards so that erasing entry i leaves the entries still to be visited at the same
    // index in fds and sources.
    for (std::size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = read(sources[i].first, buffer.data(), buffer.size());
      if (n > 0) {
        sources[i].second->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));  // end, or EIO on a closed terminal
      }
    }
  }
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args, const Setup& setup) {
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const std::string& added : setup.env) {
    // The name keeps its equals sign, so "HOME=/x" replaces an inherited "HOME=..." but leaves
    // "HOMEPAGE=..." in place.
    const std::string name = added.substr(0, added.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env_strings.push_back(added);
  }
  auto argv = Pointers(argv_strings);
  auto envp = Pointers(env_strings);

  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return;
  if (setup.terminal) {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
  } else {
    pid_ = fork();
  }
  if (pid_ == 0) {
    if (!setup.terminal) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(out[1], 1);
    }
    // Standard error gets its own pipe in both modes; on a terminal, forkpty has already joined
    // all three standard streams to it.
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    // _exit leaves out the parent's exit handlers and the copied stdio buffers, which would
    // otherwise be written twice.
    _exit(127);
  }
  // While the parent held a write end open, reading the pipe would never come to its end, and Wait
  // would hang.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

Child::~Child() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {out_, err_, terminal_}) {
    if (fd >= 0) close(fd);
  }
}

bool Child::Running() const {
  siginfo_t info{};
  // WNOWAIT leaves an ended child for Wait or the destructor to reap; with WNOHANG, si_pid stays 0
  // while the child is still running.
  return pid_ > 0 && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

void Child::Type(const std::string& keys) {
  if (terminal_ >= 0 && write(terminal_, keys.data(), keys.size()) < 0) return;
}

void Child::Signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

bool Child::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  const int source = terminal_ >= 0 ? terminal_ : out_;
  const auto end = std::chrono::steady_clock::now() + limit;
  std::array<char, 4096> buffer{};
  // Searches all that was read so far, so a text split over two reads is found, and one taken in
  // by an earlier call counts at once.
  while (read_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{source, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t n = read(source, buffer.data(), buffer.size());
    if (n > 0) {
      read_.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return false;  // the output ended
    }
  }
  return true;
}

Finished Child::Wait() {
  Finished result;
  result.out = std::move(read_);
  std::vector<std::pair<int, std::string*>> sources{{out_, &result.out}, {err_, &result.err}};
  if (terminal_ >= 0) sources.push_back({terminal_, &result.out});
  Drain(sources);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by SIGKILL, signal 9, gives 137, as a shell would report it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

Finished RunToEnd(const std::string& program, const std::vector<std::string>& args) {
  Child child(program, args);
  return child.Wait();
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  if (!IsOnPath("Xvfb")) return;
  int number[2];
  if (pipe(number) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(number[0]);
    const std::string fd = std::to_string(number[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Must come before Drain, which reads until no write end is open. If the server ends without
  // sending a number, text is empty and name_ stays so.
  close(number[1]);
  std::string text;
  Drain({{number[0], &text}});
  close(number[0]);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) name_ = ":" + text;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void VirtualDisplay::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool IsOnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<TraceLine> TraceLines(const std::string& trace, std::string_view kind) {
  std::vector<TraceLine> found;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    TraceLine event;
    event.line = line;
    std::istringstream fields(line);
    fields >> event.tick >> event.kind;
    // A line "120 frame 3 4" gives tick 120, kind "frame" and value "3 4"; std::ws drops the space
    // before the value.
    std::getline(fields >> std::ws, event.value);
    if (kind.empty() || event.kind == kind) found.push_back(std::move(event));
  }
  return found;
}

bool WaitForTraceLines(const std::string& path, const std::string& kind, std::size_t count,
                       std::chrono::milliseconds limit) {
  const std::filesystem::path trace(path);
  const std::string temporary = trace.filename().string() + ".part";
  return WaitUntil(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(trace.parent_path())) {
          // Matches by prefix because the end of the temporary name varies; each poll reads the
          // file afresh and counts from its start.
          if (entry.path().filename().string().starts_with(temporary) &&
              TraceLines(ReadFile(entry.path().string()), kind).size() >= count)
            return true;
        }
        return false;
      },
      limit);
}

}  // namespace host_tests
