#pragma once
// Helpers shared by the FT8 tests: the oracle message table and bit-string conversions.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velkor::data::ft8::testing {

struct OracleMessage {
    std::string text;      // what was given to ft8code
    std::string decoded;   // ft8code's own unpacking
    std::string type;      // "1.", "2.", "0.0", "0.5", ...
    std::string bits77;
    std::string crc14;
    std::string parity83;
    std::string tones;
};

inline std::vector<OracleMessage> loadOracleMessages() {
    std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/ft8/messages.tsv");
    std::vector<OracleMessage> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) f.push_back(cell);
        if (f.size() == 7) out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
    }
    return out;
}

// Bits [from, from + count) of a byte array as '0'/'1', most significant first.
template <typename Bytes>
std::string bitString(const Bytes& bytes, int from, int count) {
    std::string s;
    for (int i = from; i < from + count; ++i) s += ((bytes[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1) ? '1' : '0';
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

}  // namespace velkor::data::ft8::testing
