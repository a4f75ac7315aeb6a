/*
 * Runs the shared stream decoder checks with the Gemini protocol.
 */
#include "fuzz/ai_decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzStreamDecoder(velkor::ai::AiProtocol::GEMINI, data, size);
}
