// The program's system calls on Windows. The command line is taken wide
// and made UTF-8 at the edge; standard output and error are binary, so a
// \n stays one byte as on Linux. A key at the prompt is read from the
// console's input records (no echo, no line editing; Ctrl-Z is the end of
// input there, as Ctrl-D is on a terminal), from a pipe once it holds a
// byte, or from a file straight. The stop requests are the console's
// control events: Ctrl-C, Ctrl-Break, and the console closed or the
// session ending, for which the system waits on the handler while the
// program takes its exit path.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>

#include "host/board/system.h"
#include "output/wide_text.h"

namespace host::system {

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(output::Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

void PrepareStandardStreams() {
  for (const int fd : {0, 1, 2}) {
    if (_get_osfhandle(fd) >= 0) continue;
    const int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null < 0) return;
    if (null != fd) {
      _dup2(null, fd);
      _close(null);
    }
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    SetStdHandle(standard[fd], reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
}  // namespace

bool OutputIsTerminal() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool OutputReaderGone() {
  const DWORD error = GetLastError();
  return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
}

namespace {
void (*on_stop)() = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  on_stop();
  // Past a closed console or the session's end the process is ended once
  // the handler returns: it waits here for the exit path to end it.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}
}  // namespace

void CatchStopRequests(void (*stop)()) {
  on_stop = stop;
  SetConsoleCtrlHandler(&OnControl, TRUE);
}

struct KeyInput::Saved {
  DWORD mode = 0;
};

namespace {

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

constexpr unsigned char kConsoleEndOfInput = 0x1A;  // Ctrl-Z
constexpr int kPipeLookMilliseconds = 10;

bool IsModifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The console's next key press, as the BIOS gave it: its character, or 0
// for a key that gives none; modifiers alone and other records are skipped.
KeyInput::Got ReadConsoleKey(HANDLE input, std::uint8_t& key, int milliseconds) {
  if (WaitForSingleObject(input, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return KeyInput::Got::kNothing;
  INPUT_RECORD record{};
  DWORD read = 0;
  if (!ReadConsoleInputW(input, &record, 1, &read)) return KeyInput::Got::kEnd;
  if (read == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return KeyInput::Got::kNothing;
  const wchar_t character = record.Event.KeyEvent.uChar.UnicodeChar;
  if (character == 0 && IsModifier(record.Event.KeyEvent.wVirtualKeyCode)) return KeyInput::Got::kNothing;
  if (character == kConsoleEndOfInput) return KeyInput::Got::kEnd;
  key = character < 0x80 ? static_cast<std::uint8_t>(character) : 0xFF;
  return KeyInput::Got::kKey;
}

KeyInput::Got ReadByte(HANDLE input, std::uint8_t& key) {
  DWORD read = 0;
  if (!ReadFile(input, &key, 1, &read, nullptr) || read != 1) return KeyInput::Got::kEnd;
  return KeyInput::Got::kKey;
}

// A pipe is read once it holds a byte, so that the wait stays short; one
// whose writer has gone is read at once, for what it still holds.
KeyInput::Got ReadPipeKey(HANDLE input, std::uint8_t& key, int milliseconds) {
  for (int waited = 0;; waited += kPipeLookMilliseconds) {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0) return ReadByte(input, key);
    if (waited >= milliseconds) return KeyInput::Got::kNothing;
    Sleep(kPipeLookMilliseconds);
  }
}

}  // namespace

KeyInput::KeyInput() {
  DWORD mode = 0;
  if (!GetConsoleMode(Input(), &mode)) return;
  // Ctrl-C stays a control event.
  if (SetConsoleMode(Input(), (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                  ENABLE_PROCESSED_INPUT)) {
    saved_ = std::make_unique<Saved>(Saved{mode});
  }
}

KeyInput::~KeyInput() {
  if (!saved_) return;
  if (!keep_typed_ahead_) FlushConsoleInputBuffer(Input());
  SetConsoleMode(Input(), saved_->mode);
}

KeyInput::Got KeyInput::Read(std::uint8_t& key, int milliseconds) {
  const HANDLE input = Input();
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return Got::kEnd;
  if (saved_) return ReadConsoleKey(input, key, milliseconds);
  if (GetFileType(input) == FILE_TYPE_PIPE) return ReadPipeKey(input, key, milliseconds);
  return ReadByte(input, key);
}

}  // namespace host::system
