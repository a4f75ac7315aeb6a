// Development helper for tools/check_qsstv.sh: writes the test card sent in one SSTV mode
// through the app's encoder, as a 48 kHz mono 16-bit WAV, and the card itself as a PPM.
//   sstv_encode_wav <VIS code> <out.wav> <card.ppm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "core/facade/sstv_bridge.h"
#include "core/shared/text/text.h"
#include "tests/core/data/sstv/test_card.h"

namespace {

// Writes v as four little-endian bytes, as the WAV header needs.
void put32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Low byte first, then high byte.
void put16(std::ofstream& out, std::uint16_t v) {
  out.put(static_cast<char>(v & 0xFF));
  out.put(static_cast<char>(v >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  using velkor::facade::SstvBridge;
  // Only exactly three arguments are read; with any other count, or a VIS that does not parse, the
  // program exits with 2.
  const auto vis = argc == 4 ? velkor::shared::text::parseInt32(argv[1]) : std::nullopt;
  if (!vis) {
    std::cerr << "usage: sstv_encode_wav <VIS code> <out.wav> <card.ppm>\n";
    return 2;
  }
  // Uses the first mode whose VIS code matches; its size sets both the card and the encoding.
  for (const auto& mode : SstvBridge::modes()) {
    if (mode.visCode != *vis) continue;
    const auto card = velkor::testing::makeTestCard(mode.width, mode.height);
    const auto pcm = SstvBridge::encodePcm(card, mode.width, mode.height, *vis, 0.0);
    std::ofstream wav(argv[2], std::ios::binary);
    wav.write("RIFF", 4);
    // The RIFF size is 36 header bytes plus the data size, and the fmt chunk is 16 bytes long.
    // Format 1 with one channel gives a byte rate of twice the sample rate and a block align of 2.
    put32(wav, static_cast<std::uint32_t>(36 + pcm.size()));
    wav.write("WAVEfmt ", 8);
    put32(wav, 16);
    put16(wav, 1);
    put16(wav, 1);
    put32(wav, SstvBridge::SAMPLE_RATE);
    put32(wav, SstvBridge::SAMPLE_RATE * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav.write("data", 4);
    put32(wav, static_cast<std::uint32_t>(pcm.size()));
    wav.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    std::ofstream ppm(argv[3], std::ios::binary);
    // Binary PPM: each card value is split into red, green and blue bytes from bits 16, 8 and 0.
    ppm << "P6\n" << mode.width << ' ' << mode.height << "\n255\n";
    for (const auto v : card) {
      ppm.put(static_cast<char>((v >> 16) & 0xFF));
      ppm.put(static_cast<char>((v >> 8) & 0xFF));
      ppm.put(static_cast<char>(v & 0xFF));
    }
    // Returns 1 if either stream failed while writing.
    return wav && ppm ? 0 : 1;
  }
  std::cerr << "no mode with VIS code " << *vis << '\n';
  return 2;
}
