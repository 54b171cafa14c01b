// Every text the show draws or prints. Texts for DrawText end with a backslash.
#pragma once

#include <string_view>

namespace assets {

// Title phases.
inline constexpr std::string_view kTitleFirst = "First\\";
// The doubled backslash is one character in the text, so this view is 13 characters long, end mark
// included.
inline constexpr std::string_view kTitlePresentedAt = "Presented at\\";
// Case shows on screen, since small letters and capitals have separate glyph entries. The glyph
// tables hold letters alone, so digits and punctuation have no entry.
inline constexpr std::string_view kTitleParty = "PoNDaKE W\\";

// Emboss light.
inline constexpr std::string_view kPresents = "presents\\";

// Credits morph.
inline constexpr std::string_view kCreditCode = "code by Morvi\\";
inline constexpr std::string_view kCreditMusic = "music by Eku\\";
// Heading and name are separate texts, each with its own end mark, so they can be drawn at
// separate places.
inline constexpr std::string_view kCreditDesign = "design by\\";
inline constexpr std::string_view kCreditDesigner = "Tebrisk\\";
inline constexpr std::string_view kCreditModelling = "modelling by\\";
inline constexpr std::string_view kCreditModellers = "Bif X PoYEnika\\";

// Greetings dissolve.
inline constexpr std::string_view kGreetGreetings = "greetings\\";
inline constexpr std::string_view kGreetTo = "to\\";
inline constexpr std::string_view kGreetGebundira = "Gebundira\\";
inline constexpr std::string_view kGreetMebuko = "Mebuko\\";
inline constexpr std::string_view kGreetDorkuz = "DorkuZ\\";
inline constexpr std::string_view kGreetSinovet = "Sinovet\\";
inline constexpr std::string_view kGreetGundaf = "Gundaf\\";
inline constexpr std::string_view kGreetKdt = "KDT\\";
inline constexpr std::string_view kGreetOzmu = "OZMu\\";
inline constexpr std::string_view kGreetNubemsa = "Nubemsa\\";
inline constexpr std::string_view kGreetTefi = "Tefi\\";

// Console texts.
inline constexpr std::string_view kPortPrompt =
    "Please select your GUS port:\r\n\r\n1. 210\r\n2. 220\r\n3. 230\r\n4. 240\r\n5. 250\r\n6. 260\r\n";
inline constexpr std::string_view kLineEnd = "\r\n";
// Has no line end, so what is printed next continues on the same line.
inline constexpr std::string_view kSettingUpMusic = "Setting Up Music:";
inline constexpr char kProgressMark = 'o';

// Printed, not drawn, so it needs no backslash. Leading spaces centre each line on the longest, of
// 24 characters: the 10-character last line gets 7.
inline constexpr std::string_view kEndText =
    "        CoRVaXiL\r\n"
    "Tesmora Kivolt 64K intro\r\n"
    "   First Presented at\r\n"
    "       PoNDaKE 97";

}  // namespace assets
