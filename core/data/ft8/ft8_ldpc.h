#pragma once
// The FT8 LDPC (174,91) code: encoder, parity-check count and belief-propagation decoder,
// plus the frame tables shared by transmitter and receiver. The tables are built once on
// first use (thread-safe) and are read-only afterwards; every call keeps its work local.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/ft8/ft8_constants.h"

namespace velkor::data::ft8 {

class Ft8Ldpc {
 public:
  static constexpr int K = 91;                                                  // information bits
  static constexpr int N = 174;                                                 // code bits
  static constexpr int M = 83;                                                  // parity checks and parity bits
  static constexpr int K_BYTES = 12;                                            // bytes of a 91-bit block
  static constexpr int N_BYTES = 22;                                            // bytes of a code word
  static constexpr int ND = FT8_DATA_SYMBOLS;                                   // data symbols per frame
  static constexpr int NUM_TONES = FT8_FRAME_SYMBOLS;                           // channel symbols per frame
  static constexpr int LENGTH_SYNC = FT8_SYNC_LENGTH;                           // symbols per Costas block
  static constexpr int NUM_SYNC = FT8_SYNC_BLOCKS;                              // Costas blocks per frame
  static constexpr int SYNC_OFFSET = FT8_SYNC_SPACING;                          // symbols between Costas blocks
  static constexpr std::array<int, 7> COSTAS = FT8_COSTAS;                      // Costas tones
  static constexpr std::array<int, 8> GRAY_MAP = FT8_GRAY_MAP;                  // value -> tone
  static constexpr std::array<int, 8> GRAY_MAP_INV = {0, 1, 3, 2, 6, 4, 5, 7};  // tone -> value

  using Codeword = std::array<std::uint8_t, N_BYTES>;
  using HardBits = std::array<bool, N>;

  // 12-byte block -> 22-byte code word; std::invalid_argument for any other length.
  static Codeword encode174(std::span<const std::uint8_t> payload);
  // Number of violated checks (0..83); std::out_of_range below 174 bits.
  static int checkCodeword(std::span<const bool> bits);
  // Sum-product decoding of soft values (positive favours 1). Returns the fewest violated
  // checks seen and the hard decision of that iteration; std::out_of_range below 174.
  static std::pair<int, HardBits> bpDecode(std::span<const float> log174, int maxIter);
  // Code word of bytes 4..11 = infoBits, as three words with code bit i at bit i % 64.
  static std::array<std::uint64_t, 3> encode(std::uint64_t infoBits);

  // Generator rows (83 x 12 bytes), check lists (1-based, 0-padded) and their lengths,
  // and for every bit its three checks (1-based).
  static const std::vector<std::array<std::uint8_t, 12>>& generator();
  static const std::array<std::array<std::uint8_t, 7>, 83>& nm();
  static const std::array<int, 83>& nmLengths();
  static const std::array<std::array<int, 3>, 174>& mn();

  // Twelve space-separated hexadecimal bytes -> bytes.
  static std::array<std::uint8_t, 12> ub(std::string_view hexRow);
};

}  // namespace velkor::data::ft8
