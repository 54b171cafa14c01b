// The show sequencer: start-up, the fixed order of scenes and phases, and
// the one exit path.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

// Music positions at which the sequencer's own phases end.
inline constexpr std::uint16_t kTitle1End = 0x0634;
inline constexpr std::uint16_t kTitle2End = 0x0638;
inline constexpr std::uint16_t kTitle3End = 0x063C;
inline constexpr std::uint16_t kGreyPhaseEnd = 0x1C3F;

// End and fade positions of the three light tunnel runs.
inline constexpr std::uint16_t kTunnel1End = 0x0A3F;
inline constexpr std::uint16_t kTunnel1Fade = 0x083C;
inline constexpr std::uint16_t kTunnel2End = 0x163F;
inline constexpr std::uint16_t kTunnel2Fade = 0x143C;
inline constexpr std::uint16_t kTunnel3End = 0x1A3F;
inline constexpr std::uint16_t kTunnel3Fade = 0x183C;

// The names the sequencer marks its scenes and phases with for the trace,
// in the order they first come.
inline constexpr std::string_view kSceneNames[] = {
    "RunOpeningTunnel", "RunEmbossLight", "TitlePhase", "RunLightTunnel",       "RunCreditsMorph",
    "RunMorphObject",   "GreyPhase",      "RunGreetingsDissolve",
};

[[noreturn]] void RunShow();
void CheckQuit();
[[noreturn]] void ShutDown();

void PrepareGlyphSheet();
void BuildGreyRamp();
void TitlePhase(std::string_view text, int x, int y, std::uint16_t end_position, bool flash);
void GreyPhase();

// Puts every subsystem's state back to its start value.
void ResetShowState();

}  // namespace app
