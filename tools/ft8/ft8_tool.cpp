// Development helper for the oracle scripts (not part of the product):
//   ft8_tool decode a.wav [b.wav ...]   -> one line per file: name, snr, dt, freq, message
//   ft8_tool encode "MESSAGE" out.wav   -> one 15 s slot as a 12 kHz 16-bit WAV
// Built by the scripts against the core libraries in build/core/.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/facade/ft8_bridge.h"

namespace {

// PCM bytes of the first "data" chunk of a RIFF/WAVE file (assumed 12 kHz mono 16 bit).
std::vector<std::uint8_t> readWavData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t p = 12;
  while (p + 8 <= f.size()) {
    const std::uint32_t len =
        f[p + 4] | (f[p + 5] << 8) | (f[p + 6] << 16) | (static_cast<std::uint32_t>(f[p + 7]) << 24);
    if (f[p] == 'd' && f[p + 1] == 'a' && f[p + 2] == 't' && f[p + 3] == 'a') {
      const std::size_t end = std::min<std::size_t>(f.size(), p + 8 + len);
      return {f.begin() + static_cast<long>(p + 8), f.begin() + static_cast<long>(end)};
    }
    p += 8 + len + (len & 1);
  }
  return {};
}

void put32(std::ofstream& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::ofstream& o, std::uint16_t v) {
  o.put(static_cast<char>(v & 0xFF));
  o.put(static_cast<char>(v >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  using velkor::facade::Ft8Bridge;
  if (argc >= 3 && std::string(argv[1]) == "decode") {
    for (int i = 2; i < argc; ++i) {
      const auto r = Ft8Bridge::decodePcm(readWavData(argv[i]));
      if (r)
        std::cout << argv[i] << '\t' << r->snr << '\t' << r->dtSeconds << '\t' << r->freqHz << '\t' << r->message
                  << '\n';
      else
        std::cout << argv[i] << "\t-\t-\t-\t\n";
    }
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "encode") {
    const auto pcm = Ft8Bridge::encodeToPcm(argv[2], "", "");
    if (pcm.empty()) return 2;
    std::ofstream o(argv[3], std::ios::binary);
    o.write("RIFF", 4);
    put32(o, static_cast<std::uint32_t>(36 + pcm.size()));
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);
    put16(o, 1);
    put32(o, 12000);
    put32(o, 24000);
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, static_cast<std::uint32_t>(pcm.size()));
    o.write(reinterpret_cast<const char*>(pcm.data()), static_cast<long>(pcm.size()));
    return 0;
  }
  std::cerr << "usage: ft8_tool decode a.wav ... | ft8_tool encode MESSAGE out.wav\n";
  return 1;
}
