#pragma once
// FT8 source coding: message text <-> 77-bit payload, the 28-bit call field with its
// hashes, and the CRC-14 that guards the payload. Stateless; every function is pure and
// may run on any thread. Bit 0 of a payload is the top bit of byte 0.
//
// The packer sends standard messages (type 1, or 2 with "/P"), CQ from a nonstandard call
// (type 4) and free text (type 0.0).
// The unpacker reads types 0.0, 1, 2 and 4 and names every other type by its numbers.
// Hashes are resolved to calls by a station's Ft8CallTable (call_table.h), not here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velkor::data::ft8 {

using Payload77 = std::array<std::uint8_t, 10>;  // 77 message bits, low 3 bits of byte 9 zero
using Block91 = std::array<std::uint8_t, 12>;    // 77 message bits + CRC-14, bits 91..95 zero

class Ft8Protocol {
 public:
  // Free-text alphabet, 42 characters, space first.
  static constexpr std::string_view CHAR_TABLE_FULL = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";
  // Largest 15-bit value that is a four-character locator.
  static constexpr int MAXGRID4 = 32400;
  // CRC-14 generator 0x6757 without its x^14 term.
  static constexpr int CRC_POLYNOMIAL = 0x2757;
  // Width of the CRC in bits.
  static constexpr int CRC_WIDTH = 14;
  // Top bit of the 14-bit CRC register.
  static constexpr int TOPBIT = 0x2000;
  // Call-field values below this are tokens and CQ forms.
  static constexpr std::int32_t NTOKENS = 2063592;
  // Number of 22-bit hash values.
  static constexpr std::int32_t MAX22 = 4194304;
  // Reports the protocol can carry, dB.
  static constexpr int MIN_REPORT = -50;
  static constexpr int MAX_REPORT = 49;

  // ---- message level ----
  // Absent when neither a standard message nor free text can carry the text.
  static std::optional<Payload77> packMessage(std::string_view messageText);
  // Reads bits 0..76 of the first ten bytes; throws std::out_of_range below 10 bytes.
  static std::string unpackMessage(std::span<const std::uint8_t> payload);
  static std::optional<Payload77> packFreeText(std::string_view text0);
  // Needs at least 9 bytes (std::out_of_range otherwise).
  static std::string unpackFreeText(std::span<const std::uint8_t> payload);
  // 16-bit grid/report field, bit 15 the R flag; -1 for a word that is neither a
  // locator, a report in MIN_REPORT..MAX_REPORT, RRR, RR73, 73 nor empty.
  static int packGridOrReport(std::string_view grid4);
  static std::string unpackGridOrReport(int value);
  static int ddToInt(std::string_view s0);
  static std::string intToDd(int value, int width, bool fullSign);

  // ---- CRC-14 ----
  static int computeCrc(std::span<const std::uint8_t> message, int numBits);
  static Block91 addCrc(std::span<const std::uint8_t> payload77);
  static int extractCrc(std::span<const std::uint8_t> a91);

  // ---- call field ----
  // n28 or -1; ip[0] set to 1 when a "/P" or "/R" suffix was taken off a standard call.
  static std::int32_t pack28(std::string_view callsign, std::span<int> ip);
  static std::string unpack28(std::int32_t n28, int ip, int i3);
  static std::int32_t hash22(std::string_view callsign);
  static std::int32_t hash12(std::string_view callsign);
  static std::int32_t hash10(std::string_view callsign);
  static std::string unpack58(std::uint64_t n58);
  // The call right-aligned in 11 characters of the hash alphabet, base 38; absent for a
  // longer text or a character outside that alphabet.
  static std::optional<std::uint64_t> pack58(std::string_view callsign);

  // ---- characters ----
  static char charn(int idx, std::string_view table);
  static int nchar(char ch0, std::string_view table);
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool isSpace(char c) { return c == ' '; }
  static bool isStandardCallsign(std::string_view callsign);
};

}  // namespace velkor::data::ft8
