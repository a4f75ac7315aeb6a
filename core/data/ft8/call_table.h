#pragma once
// The calls a station has heard and sent, so that calls which a message carries only as a
// hash ("<H22:1420834>", "<H12:1387>", "<H10:346>") can be shown and matched by name. The
// hashes are the protocol's 22-bit hash and its top 12 and 10 bits (Ft8Protocol::hash22).
// Holds at most MAX_CALLS calls; the least recently seen goes first. Pure computation, no I/O;
// one instance per station, used by one thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::data::ft8 {

class Ft8CallTable {
 public:
  static constexpr std::size_t MAX_CALLS = 1000;  // calls kept, most recent first

  // Remembers a call written in full ("K1ABC", "PJ4/W9XYZ", "<PJ4/W9XYZ>"); anything that
  // is not a call (tokens, locators, reports, placeholders) is ignored.
  void remember(std::string_view call);
  // Remembers every call that `message` writes in full.
  void learnFrom(std::string_view message);
  // The call whose hash of `bits` (22, 12 or 10) is `hash`, most recently seen first.
  std::optional<std::string> callFor(int bits, std::int32_t hash) const;
  // `message` with every hash placeholder of a known call replaced by "<CALL>".
  std::string resolve(std::string_view message) const;
  std::size_t size() const { return calls_.size(); }

  // A placeholder "<H22:n>", "<H12:n>" or "<H10:n>": the hash width and value.
  struct HashRef {
    int bits = 0;
    std::int32_t hash = 0;
  };
  static std::optional<HashRef> readPlaceholder(std::string_view word);
  // True when `word` names `call`: the call itself, "<call>" or a placeholder of its hash.
  static bool names(std::string_view word, std::string_view call);
  // The top `bits` bits of the call's 22-bit hash.
  static std::int32_t hashOf(std::string_view call, int bits);

 private:
  struct Entry {
    std::string call;
    std::int32_t hash22 = 0;
  };
  std::vector<Entry> calls_;  // most recent first
};

}  // namespace velkor::data::ft8
