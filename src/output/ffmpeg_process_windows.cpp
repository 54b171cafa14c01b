// ffmpeg on Windows: CreateProcessW in a job object that ends it when this
// process ends, however it ends, and in a console group of its own (a
// Ctrl-C reaches the show, whose exit path finishes the recording). Its
// descriptors 3 to 5 reach it as the C runtime passes descriptors to a
// child: a table in STARTUPINFO's reserved bytes, which msvcrt and the
// UCRT read at start. Anonymous pipes don't poll, so each pipe has a writer
// thread for the chunk in flight, and Offer waits on their completions.
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "output/ffmpeg_process.h"
#include "output/wide_text.h"

namespace output {
namespace {

// The most a writer takes at a time.
constexpr std::size_t kChunkBytes = 1u << 20;

// One argument as the C runtime splits a command line: quoted when it has
// a space, tab or quote; backslashes doubled before a quote.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The C runtime's flags for an inherited descriptor.
constexpr unsigned char kOpen = 0x01;
constexpr unsigned char kPipe = 0x08;
constexpr unsigned char kDevice = 0x40;

unsigned char FlagsOf(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      return kOpen | kPipe;
    case FILE_TYPE_CHAR:
      return kOpen | kDevice;
    default:
      return kOpen;
  }
}

// The table: the count, a flag byte a descriptor, then their handles.
std::vector<unsigned char> DescriptorTable(const std::vector<HANDLE>& handles) {
  const int count = static_cast<int>(handles.size());
  std::vector<unsigned char> table(sizeof count + handles.size() * (1 + sizeof(HANDLE)));
  std::memcpy(table.data(), &count, sizeof count);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    table[sizeof count + i] = FlagsOf(handles[i]);
    std::memcpy(table.data() + sizeof count + handles.size() + i * sizeof(HANDLE), &handles[i], sizeof(HANDLE));
  }
  return table;
}

HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(process, handle, process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return copy;
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

std::string Reason(DWORD error) { return "Windows error " + std::to_string(error); }

}  // namespace

std::string ProgramSearchPath() {
  const wchar_t* path = _wgetenv(L"PATH");
  return path != nullptr ? Utf8(path) : std::string();
}

bool IsProgram(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct FfmpegProcess::System {
  struct Pipe {
    HANDLE write = INVALID_HANDLE_VALUE;
    HANDLE done = nullptr;  // set when the chunk in flight is written or failed
    std::vector<std::uint8_t> chunk;
    std::thread writer;
    bool busy = false;
    bool failed = false;  // written by the writer before it sets done
  };
  HANDLE job = nullptr;
  HANDLE process = nullptr;
  std::array<Pipe, 2> pipes;

  // The chunk in flight on a pipe, once done: its bytes, or -1.
  long Collect(Pipe& pipe) {
    if (!pipe.busy || WaitForSingleObject(pipe.done, 0) != WAIT_OBJECT_0) return 0;
    pipe.writer.join();
    pipe.busy = false;
    return pipe.failed ? -1 : static_cast<long>(pipe.chunk.size());
  }
};

FfmpegProcess::FfmpegProcess() : system_(std::make_unique<System>()) {
  for (System::Pipe& pipe : system_->pipes) pipe.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

FfmpegProcess::~FfmpegProcess() {
  Kill();
  ClosePipes();
  for (System::Pipe& pipe : system_->pipes) CloseIfOpen(pipe.done);
  CloseIfOpen(system_->job);
}

bool FfmpegProcess::started() const { return system_->process != nullptr; }

bool FfmpegProcess::Start(const std::string& program, const std::vector<std::string>& args, std::FILE* output,
                          std::string& problem) {
  HANDLE reads[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  for (int i = 0; i < 2; ++i) {
    if (!CreatePipe(&reads[i], &system_->pipes[i].write, nullptr, 0)) {
      problem = Reason(GetLastError());
      for (HANDLE& read : reads) CloseIfOpen(read);
      ClosePipes();
      return false;
    }
  }
  // Its descriptors: 0 and 1 on NUL, 2 our standard error, 3 and 4 the
  // pipes, 5 the stream it writes, each inheritable for the moment of the
  // start only.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  std::vector<HANDLE> handles = {null, null, Inheritable(GetStdHandle(STD_ERROR_HANDLE)), Inheritable(reads[0]),
                                 Inheritable(reads[1])};
  if (output != nullptr) handles.push_back(Inheritable(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output)))));
  for (HANDLE& read : reads) CloseIfOpen(read);
  std::vector<unsigned char> table = DescriptorTable(handles);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  startup.cbReserved2 = static_cast<WORD>(table.size());
  startup.lpReserved2 = table.data();

  std::wstring line;
  AppendArgument(line, Wide(program));
  for (const std::string& argument : args) AppendArgument(line, Wide(argument));
  // Ended with this process, and with what it starts.
  system_->job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (system_->job != nullptr) {
    SetInformationJobObject(system_->job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  PROCESS_INFORMATION started{};
  const BOOL created = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  handles[1] = INVALID_HANDLE_VALUE;  // the same handle as 0
  for (HANDLE& handle : handles) CloseIfOpen(handle);
  if (!created) {
    problem = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? std::strerror(ENOENT) : Reason(error);
    ClosePipes();
    return false;
  }
  if (system_->job != nullptr) AssignProcessToJobObject(system_->job, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  system_->process = started.hProcess;
  return true;
}

std::array<long, 2> FfmpegProcess::Offer(std::span<const std::uint8_t> video, std::span<const std::uint8_t> audio,
                                         std::chrono::milliseconds wait) {
  const std::array<std::span<const std::uint8_t>, 2> bytes = {video, audio};
  HANDLE waits[2];
  DWORD count = 0;
  for (int i = 0; i < 2; ++i) {
    System::Pipe& pipe = system_->pipes[i];
    if (!pipe.busy && !bytes[i].empty() && pipe.write != INVALID_HANDLE_VALUE) {
      pipe.chunk.assign(bytes[i].begin(), bytes[i].begin() + static_cast<long>(std::min(bytes[i].size(), kChunkBytes)));
      pipe.failed = false;
      pipe.busy = true;
      ResetEvent(pipe.done);
      pipe.writer = std::thread([&pipe] {
        std::size_t sent = 0;
        while (sent < pipe.chunk.size()) {
          DWORD written = 0;
          if (!WriteFile(pipe.write, pipe.chunk.data() + sent, static_cast<DWORD>(pipe.chunk.size() - sent), &written,
                         nullptr)) {
            pipe.failed = true;
            break;
          }
          sent += written;
        }
        SetEvent(pipe.done);
      });
    }
    if (pipe.busy) waits[count++] = pipe.done;
  }
  if (count > 0) {
    WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(wait.count()));
  } else {
    Sleep(static_cast<DWORD>(wait.count()));
  }
  return {system_->Collect(system_->pipes[0]), system_->Collect(system_->pipes[1])};
}

void FfmpegProcess::ClosePipes() {
  for (System::Pipe& pipe : system_->pipes) {
    // A writer still in flight ends when its pipe's reader has gone.
    if (pipe.busy) {
      pipe.writer.join();
      pipe.busy = false;
    }
    CloseIfOpen(pipe.write);
  }
}

std::uint64_t FfmpegProcess::CpuTime() const {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (system_->process == nullptr || !GetProcessTimes(system_->process, &created, &ended, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return ticks(kernel) + ticks(user);
}

FfmpegProcess::Exit FfmpegProcess::Poll() {
  if (system_->process == nullptr || WaitForSingleObject(system_->process, 0) != WAIT_OBJECT_0) return {};
  DWORD code = 0;
  GetExitCodeProcess(system_->process, &code);
  CloseIfOpen(system_->process);
  system_->process = nullptr;
  return {.ended = true, .normal = true, .code = static_cast<int>(code), .problem = {}};
}

void FfmpegProcess::Kill() {
  if (system_->process == nullptr) return;
  if (system_->job == nullptr || !TerminateJobObject(system_->job, 1)) TerminateProcess(system_->process, 1);
  WaitForSingleObject(system_->process, INFINITE);
  CloseIfOpen(system_->process);
  system_->process = nullptr;
}

}  // namespace output
