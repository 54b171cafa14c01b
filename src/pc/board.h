// The PC as the show code sees it: I/O ports, the mode 0x13 frame buffer,
// the few BIOS and DOS services it calls, the interrupt vector table, the
// interrupt flag and the idle instruction. A host supplies the board; the
// show reaches it only through the free functions below.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace pc {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;
using FrameBuffer = std::array<std::uint8_t, kFrameBytes>;

using InterruptHandler = void (*)();

// Thrown by Terminate; only the program's entry and test harnesses catch it.
struct Terminated {
  int status;
};

class Board {
 public:
  virtual ~Board() = default;

  virtual void Out8(std::uint16_t port, std::uint8_t value) = 0;
  virtual void Out16(std::uint16_t port, std::uint16_t value) = 0;
  virtual std::uint8_t In8(std::uint16_t port) = 0;
  virtual FrameBuffer& Video() = 0;

  virtual void SetVideoMode(std::uint8_t mode) = 0;    // BIOS video mode set
  virtual std::uint8_t ReadKey() = 0;                  // BIOS key read, no echo
  virtual void PrintString(std::string_view text) = 0; // DOS string output
  virtual void PrintChar(char c) = 0;                  // DOS character output
  [[noreturn]] virtual void Terminate(int status) = 0; // DOS terminate

  virtual InterruptHandler GetVector(std::uint8_t number) = 0;
  virtual void SetVector(std::uint8_t number, InterruptHandler handler) = 0;
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;

  // Waits until the next interrupt or display event (the x86 hlt).
  virtual void Halt() = 0;

  // A named point in the show, for the trace; no effect on the show.
  virtual void Checkpoint(std::string_view /*name*/) {}
};

// The board the show runs on. Attach(nullptr) detaches.
void Attach(Board* board);
Board& CurrentBoard();

inline void Out8(std::uint16_t port, std::uint8_t value) { CurrentBoard().Out8(port, value); }
inline void Out16(std::uint16_t port, std::uint16_t value) { CurrentBoard().Out16(port, value); }
inline std::uint8_t In8(std::uint16_t port) { return CurrentBoard().In8(port); }
inline FrameBuffer& Video() { return CurrentBoard().Video(); }
inline void SetVideoMode(std::uint8_t mode) { CurrentBoard().SetVideoMode(mode); }
inline std::uint8_t ReadKey() { return CurrentBoard().ReadKey(); }
inline void PrintString(std::string_view text) { CurrentBoard().PrintString(text); }
inline void PrintChar(char c) { CurrentBoard().PrintChar(c); }
[[noreturn]] inline void Terminate(int status) {
  CurrentBoard().Terminate(status);
  std::abort();  // a board's Terminate never returns
}
inline InterruptHandler GetVector(std::uint8_t n) { return CurrentBoard().GetVector(n); }
inline void SetVector(std::uint8_t n, InterruptHandler h) { CurrentBoard().SetVector(n, h); }
inline void DisableInterrupts() { CurrentBoard().DisableInterrupts(); }
inline void EnableInterrupts() { CurrentBoard().EnableInterrupts(); }
inline void Halt() { CurrentBoard().Halt(); }
inline void Checkpoint(std::string_view name) { CurrentBoard().Checkpoint(name); }

// Ports the show uses.
namespace port {
inline constexpr std::uint16_t kPicCommand = 0x20;
inline constexpr std::uint16_t kPitChannel0 = 0x40;
inline constexpr std::uint16_t kPitChannel2 = 0x42;
inline constexpr std::uint16_t kPitControl = 0x43;
inline constexpr std::uint16_t kKeyboardData = 0x60;
inline constexpr std::uint16_t kSystemControl = 0x61;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kInputStatus = 0x3DA;
}  // namespace port

inline constexpr std::uint8_t kRetraceBit = 0x08;
inline constexpr std::uint8_t kTimerVector = 8;

}  // namespace pc
