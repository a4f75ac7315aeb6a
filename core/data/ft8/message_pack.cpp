// Message level of the 77-bit payload: "CQ K1ABC FN42", "K1ABC W9XYZ R-10", "W9XYZ <PJ4/K1ABC> 73"
// become standard messages (type 1, type 2 with "/P"); a CQ from a call that the standard
// call field cannot hold ("CQ PJ4/K1ABC") goes out with the whole call (type 4); everything
// else that fits 13 characters of the free-text alphabet is sent as free text (type 0.0).
#include <stdexcept>

#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::data::ft8 {

namespace {

// Bits [start, start + len) of the payload, most significant first; len <= 64.
std::uint64_t readBits(std::span<const std::uint8_t> p, int start, int len) {
  std::uint64_t v = 0;
  for (int i = start; i < start + len; ++i) {
    v = (v << 1) | ((p[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1u);
  }
  return v;
}

// Splits at the first space: the word before it, and the trimmed rest.
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
  const auto sp = s.find(' ');
  if (sp == std::string_view::npos) return {s, {}};
  return {s.substr(0, sp), shared::text::trim(s.substr(sp + 1))};
}

bool isCqQualifier(std::string_view w) {
  if (w.size() == 3 && Ft8Protocol::isDigit(w[0]) && Ft8Protocol::isDigit(w[1]) && Ft8Protocol::isDigit(w[2]))
    return true;
  if (w.empty() || w.size() > 4) return false;
  for (char c : w)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

constexpr std::int32_t R_FLAG = 0x8000;  // grid/report field: the "R" acknowledgement
constexpr int CALL58_MIN = 5;            // shorter odd calls go as free text, as elsewhere
constexpr int CALL58_MAX = 11;           // characters of the 58-bit call text

// Writes `len` bits of `v` at bit `start`, most significant first.
void writeBits(Payload77& p, int start, int len, std::uint64_t v) {
  for (int i = 0; i < len; ++i) {
    if ((v >> (len - 1 - i)) & 1u) {
      const int bit = start + i;
      auto& byte = p[static_cast<std::size_t>(bit / 8)];
      byte = static_cast<std::uint8_t>(byte | (0x80 >> (bit % 8)));
    }
  }
}

// A call that only the 58-bit text can carry: not a standard call, looks like a call (a
// letter and a digit, so "CQ HELLO" stays free text) and fits the call text.
std::optional<std::uint64_t> nonstandardCall(std::string_view call) {
  if (call.size() >= 2 && call.front() == '<' && call.back() == '>') call = call.substr(1, call.size() - 2);
  if (call.size() < CALL58_MIN || call.size() > CALL58_MAX) return std::nullopt;
  int ip[1] = {0};
  if (Ft8Protocol::pack28(call, ip) >= Ft8Protocol::NTOKENS + Ft8Protocol::MAX22) return std::nullopt;
  bool letter = false, digit = false;
  for (char c : call) {
    letter = letter || (c >= 'A' && c <= 'Z');
    digit = digit || Ft8Protocol::isDigit(c);
  }
  if (!letter || !digit) return std::nullopt;
  return Ft8Protocol::pack58(call);
}

// "CQ PJ4/K1ABC" (a locator after the call is dropped: the message has no room for it) as
// the nonstandard-call message: 12-bit hash, the call as text, icq set.
std::optional<Payload77> packNonstandardCq(std::string_view t) {
  if (!t.starts_with("CQ ")) return std::nullopt;
  const auto [call, rest] = splitWord(shared::text::trim(t.substr(3)));
  if (rest.find(' ') != std::string_view::npos) return std::nullopt;
  if (!rest.empty()) {
    // Only a locator may follow, and RR73 (which the grid field carries as a locator) is none.
    if (rest == "RR73") return std::nullopt;
    const int g = Ft8Protocol::packGridOrReport(rest);
    if (g < 0 || g > Ft8Protocol::MAXGRID4) return std::nullopt;
  }
  const auto n58 = nonstandardCall(call);
  if (!n58) return std::nullopt;
  const std::string plain = call.front() == '<' ? std::string(call.substr(1, call.size() - 2)) : std::string(call);
  Payload77 p{};
  writeBits(p, 0, 12, static_cast<std::uint64_t>(Ft8Protocol::hash12(plain)));
  writeBits(p, 12, 58, *n58);
  writeBits(p, 73, 1, 1);  // icq; iflip and nrpt stay 0
  writeBits(p, 74, 3, 4);
  return p;
}

std::optional<Payload77> packStandard(std::string_view t) {
  std::string call1;
  std::string_view rest = t;
  if (t.starts_with("CQ ")) {
    const std::string_view after = t.substr(3);
    const auto sp = after.find(' ');
    if (sp != std::string_view::npos && isCqQualifier(after.substr(0, sp))) {
      call1 = "CQ " + std::string(after.substr(0, sp));
      rest = shared::text::trim(after.substr(sp + 1));
    } else {
      call1 = "CQ";
      rest = shared::text::trim(t.substr(2));
    }
  } else {
    const auto [w, r] = splitWord(rest);
    call1 = std::string(w);
    rest = r;
  }
  const auto [call2, afterCall2] = splitWord(rest);
  const auto [grid, leftover] = splitWord(afterCall2);
  if (call1.empty() || call2.empty()) return std::nullopt;

  int ip1[1] = {0};
  int ip2[1] = {0};
  const std::int32_t n1 = Ft8Protocol::pack28(call1, ip1);
  const std::int32_t n2 = Ft8Protocol::pack28(call2, ip2);
  // The second field must hold a call: "K1ABC CQ" is not a standard message.
  if (n1 < 0 || n2 < Ft8Protocol::NTOKENS) return std::nullopt;
  // A CQ, QRZ or DE with a hashed call reaches nobody: no receiver has heard the call yet.
  if (n1 < Ft8Protocol::NTOKENS && n2 < Ft8Protocol::NTOKENS + Ft8Protocol::MAX22) return std::nullopt;
  int g = -1;
  if (leftover.empty()) {
    g = Ft8Protocol::packGridOrReport(grid);
  } else if (grid == "R" && n1 >= Ft8Protocol::NTOKENS && leftover.find(' ') == std::string_view::npos) {
    // "K1ABC W9XYZ R FN42": a locator with the R flag.
    const int locator = Ft8Protocol::packGridOrReport(leftover);
    if (locator >= 0 && locator <= Ft8Protocol::MAXGRID4) g = locator | R_FLAG;
  }
  if (g < 0) return std::nullopt;
  const std::uint32_t i3 = (std::string_view(call1).ends_with("/P") || call2.ends_with("/P")) ? 2 : 1;

  const std::uint32_t a = (static_cast<std::uint32_t>(n1) << 1) | static_cast<std::uint32_t>(ip1[0]);
  const std::uint32_t b = (static_cast<std::uint32_t>(n2) << 1) | static_cast<std::uint32_t>(ip2[0]);
  const std::uint32_t gg = static_cast<std::uint32_t>(g);
  Payload77 p{};
  p[0] = static_cast<std::uint8_t>(a >> 21);
  p[1] = static_cast<std::uint8_t>(a >> 13);
  p[2] = static_cast<std::uint8_t>(a >> 5);
  p[3] = static_cast<std::uint8_t>((a << 3) | (b >> 26));
  p[4] = static_cast<std::uint8_t>(b >> 18);
  p[5] = static_cast<std::uint8_t>(b >> 10);
  p[6] = static_cast<std::uint8_t>(b >> 2);
  p[7] = static_cast<std::uint8_t>((b << 6) | (gg >> 10));
  p[8] = static_cast<std::uint8_t>(gg >> 2);
  p[9] = static_cast<std::uint8_t>((gg << 6) | (i3 << 3));
  return p;
}

}  // namespace

std::optional<Payload77> Ft8Protocol::packMessage(std::string_view messageText) {
  // Nothing to send: an empty payload would go out as thirteen spaces.
  if (shared::text::isBlank(messageText)) return std::nullopt;
  // Calls, locators and free text all travel in upper case.
  const std::string upper = shared::text::toUpperAscii(messageText);
  const std::string_view t = shared::text::trim(upper);
  if (auto standard = packStandard(t)) return standard;
  if (auto cq = packNonstandardCq(t)) return cq;
  return packFreeText(upper);
}

std::string Ft8Protocol::unpackMessage(std::span<const std::uint8_t> payload) {
  if (payload.size() < 10) throw std::out_of_range("payload needs 10 bytes");
  const int n3 = ((payload[8] & 1) << 2) | (payload[9] >> 6);
  const int i3 = (payload[9] >> 3) & 7;
  if (i3 == 0 && n3 == 0) return unpackFreeText(payload);
  if (i3 == 1 || i3 == 2) {
    const auto a = static_cast<std::uint32_t>(readBits(payload, 0, 29));
    const auto b = static_cast<std::uint32_t>(readBits(payload, 29, 29));
    const auto g = static_cast<int>(readBits(payload, 58, 16));
    std::string text = unpack28(static_cast<std::int32_t>(a >> 1), static_cast<int>(a & 1), i3) + " " +
                       unpack28(static_cast<std::int32_t>(b >> 1), static_cast<int>(b & 1), i3);
    const std::string gridText = unpackGridOrReport(g);
    if (!gridText.empty()) text += " " + gridText;
    return text;
  }
  if (i3 == 4) {
    const std::string hashText = "<H12:" + std::to_string(readBits(payload, 0, 12)) + ">";
    const std::string c58 = unpack58(readBits(payload, 12, 58));
    const bool iflip = readBits(payload, 70, 1) != 0;
    const int nrpt = static_cast<int>(readBits(payload, 71, 2));
    if (readBits(payload, 73, 1) != 0) return "CQ " + c58;
    std::string text = iflip ? c58 + " " + hashText : hashText + " " + c58;
    // The acknowledgements share their texts with the grid field's 32401..32404.
    const std::string ack = unpackGridOrReport(MAXGRID4 + 1 + nrpt);
    if (!ack.empty()) text += " " + ack;
    return text;
  }
  return "类型" + std::to_string(i3) + "." + std::to_string(n3) + " 消息";
}

}  // namespace velkor::data::ft8
