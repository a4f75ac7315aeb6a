#pragma once
// Helpers shared by the FT8 tests: the oracle message table and bit-string conversions.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velkor::data::ft8::testing {

struct OracleMessage {
  std::string text;     // what was given to ft8code
  std::string decoded;  // ft8code's own unpacking
  std::string type;     // "1.", "2.", "0.0", "0.5", ...
  std::string bits77;
  std::string crc14;
  std::string parity83;
  std::string tones;
};

// Rows of a tab-separated fixture under tests/fixtures/ft8.
inline std::vector<std::vector<std::string>> readFixtureTable(const std::string& name) {
  std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/ft8/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    rows.push_back(std::move(f));
  }
  return rows;
}

inline std::vector<OracleMessage> loadOracleMessages() {
  std::vector<OracleMessage> out;
  for (const auto& f : readFixtureTable("messages.tsv"))
    if (f.size() == 7) out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
  return out;
}

// Bits [from, from + count) of a byte array as '0'/'1', most significant first.
template <typename Bytes>
std::string bitString(const Bytes& bytes, int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i)
    s += ((bytes[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

inline std::vector<std::uint8_t> bytesFromBits(const std::string& bits, std::size_t nbytes) {
  std::vector<std::uint8_t> out(nbytes, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

// Replaces every "<CALL>" by "<" + prefix + hash(CALL) + ">": how we show calls we only
// know by their hash.
template <typename Hash>
std::string hashedForm(std::string text, const std::string& prefix, Hash hash) {
  std::size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos) {
    const auto end = text.find('>', pos);
    if (end == std::string::npos) break;
    const std::string call = text.substr(pos + 1, end - pos - 1);
    const std::string repl = "<" + prefix + std::to_string(hash(call)) + ">";
    text.replace(pos, end - pos + 1, repl);
    pos += repl.size();
  }
  return text;
}

// One of our transmit slots (peak 32000) scaled to `snrDb` in 2500 Hz over white Gaussian
// noise of RMS `noiseRms`, rounded and clipped to 16 bits. snrDb = NAN gives noise only.
inline std::vector<std::int16_t> withNoise(const std::vector<std::int16_t>& clean, double snrDb, double noiseRms,
                                           unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, noiseRms);
  const double amp =
      std::isnan(snrDb)
          ? 0.0
          : std::sqrt(2.0 * std::pow(10.0, snrDb / 10.0) * noiseRms * noiseRms * 2500.0 / 6000.0) / 32000.0;
  std::vector<std::int16_t> out(clean.size());
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const double v = amp * clean[i] + noise(rng);
    out[i] = static_cast<std::int16_t>(std::clamp(std::round(v), -32768.0, 32767.0));
  }
  return out;
}

// Samples of a 16-bit mono WAV file (the data chunk).
inline std::vector<std::int16_t> readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t p = 12;
  while (p + 8 <= f.size()) {
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(f[i])); };
    const std::uint32_t len = u(p + 4) | (u(p + 5) << 8) | (u(p + 6) << 16) | (u(p + 7) << 24);
    if (std::string(&f[p], 4) == "data") {
      std::vector<std::int16_t> out;
      for (std::size_t i = p + 8; i + 1 < std::min<std::size_t>(f.size(), p + 8 + len); i += 2)
        out.push_back(static_cast<std::int16_t>(u(i) | (u(i + 1) << 8)));
      return out;
    }
    p += 8 + len + (len & 1);
  }
  return {};
}

struct OracleSlot {
  std::string file;
  std::string message;
  double f0;
  double dt;  // ft8sim's DT: the frame starts at 0.5 s + DT
  double snr;
};

inline std::vector<OracleSlot> loadOracleSlots() {
  std::vector<OracleSlot> out;
  for (const auto& f : readFixtureTable("slots.tsv")) {
    if (f.size() != 5) continue;
    const auto num = [](const std::string& t) {
      double v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      return v;
    };
    out.push_back({std::string(VELKOR_FIXTURES_DIR) + "/ft8/slots/" + f[0], f[1], num(f[2]), num(f[3]), num(f[4])});
  }
  return out;
}

}  // namespace velkor::data::ft8::testing
