// Text pieces of the payload: free text (13 characters, base 42) and the 16-bit
// grid/report field ("FN42", "-10", "R+05", "RRR", "RR73", "73").
#include <stdexcept>

#include "core/data/ft8/ascii_text.h"
#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::data::ft8 {

namespace {

constexpr int FREE_TEXT_CHARS = 13;    // characters of a free-text message
constexpr int GRID_NONE = 32401;       // field value: two calls only
constexpr int GRID_RRR = 32402;        // field value: "RRR"
constexpr int GRID_73 = 32404;         // field value: "73"
constexpr int REPORT_ZERO = 32435;     // field value of report 0 dB
constexpr int REPORT_FOLD = 101;       // reports below -30 dB are carried 101 higher
constexpr int REPORT_FOLD_LIMIT = 50;  // received values above this are folded back
constexpr int R_FLAG = 0x8000;         // bit 15: the "R" acknowledgement
constexpr std::string_view ACKS[] = {"", "RRR", "RR73", "73"};

bool isLocator(std::string_view g) {
  return g.size() == 4 && g[0] >= 'A' && g[0] <= 'R' && g[1] >= 'A' && g[1] <= 'R' && Ft8Protocol::isDigit(g[2]) &&
         Ft8Protocol::isDigit(g[3]);
}

// "+05", "-5", "-10": a sign and one or two digits; the value or nothing.
std::optional<int> readReport(std::string_view s) {
  if (s.size() < 2 || s.size() > 3 || (s[0] != '+' && s[0] != '-')) return std::nullopt;
  int v = 0;
  for (char c : s.substr(1)) {
    if (!Ft8Protocol::isDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return s[0] == '-' ? -v : v;
}

}  // namespace

int Ft8Protocol::packGridOrReport(std::string_view grid4) {
  if (grid4.empty()) return GRID_NONE;
  if (grid4 == "RRR") return GRID_RRR;
  // "RR73" goes out as the (unused) locator RR73, as the reference software sends it;
  // both that and the field's own RR73 value read back as "RR73".
  if (grid4 == "73") return GRID_73;
  if (isLocator(grid4)) {
    return ((grid4[0] - 'A') * 18 + (grid4[1] - 'A')) * 100 + (grid4[2] - '0') * 10 + (grid4[3] - '0');
  }
  const bool r = grid4[0] == 'R';
  const auto report = readReport(r ? grid4.substr(1) : grid4);
  if (!report || *report < MIN_REPORT || *report > MAX_REPORT) return -1;
  const int carried = *report < -30 ? *report + REPORT_FOLD : *report;
  return (carried + REPORT_ZERO) | (r ? R_FLAG : 0);
}

std::string Ft8Protocol::unpackGridOrReport(int value) {
  const int v = value & 0x7FFF;
  const bool r = (value & R_FLAG) != 0;
  if (v <= MAXGRID4) {
    std::string g;
    g += static_cast<char>('A' + (v / 1800) % 18);
    g += static_cast<char>('A' + (v / 100) % 18);
    g += static_cast<char>('0' + (v / 10) % 10);
    g += static_cast<char>('0' + v % 10);
    return r ? "R " + g : g;
  }
  if (v <= GRID_73) return std::string(ACKS[v - GRID_NONE]);
  int report = v - REPORT_ZERO;
  if (report > REPORT_FOLD_LIMIT) report -= REPORT_FOLD;
  return (r ? "R" : "") + intToDd(report, 2, true);
}

int Ft8Protocol::ddToInt(std::string_view s0) {
  std::string_view s = shared::text::trim(s0);
  int sign = 1;
  if (!s.empty() && s[0] == '-') {
    sign = -1;
    s.remove_prefix(1);
  } else if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < s.size() && isDigit(s[n])) ++n;
  const auto v = shared::text::parseInt32(s.substr(0, n));
  return v ? sign * *v : 0;
}

std::string Ft8Protocol::intToDd(int value, int width, bool fullSign) {
  const long long mag = value < 0 ? -static_cast<long long>(value) : value;
  std::string digits = std::to_string(mag);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  if (value < 0) return "-" + digits;
  return fullSign ? "+" + digits : digits;
}

std::optional<Payload77> Ft8Protocol::packFreeText(std::string_view text0) {
  // Right-aligned in its 13 characters, as the reference software sends free text; the
  // surrounding spaces carry nothing and are not part of the message.
  const std::string u = trimSpaces(shared::text::toUpperAscii(text0));
  if (u.size() > FREE_TEXT_CHARS) return std::nullopt;
  const std::string padded = std::string(FREE_TEXT_CHARS - u.size(), ' ') + u;
  std::array<std::uint8_t, 9> f{};  // 72-bit big-endian number
  for (int i = 0; i < FREE_TEXT_CHARS; ++i) {
    const char c = padded[static_cast<std::size_t>(i)];
    const auto idx = CHAR_TABLE_FULL.find(c);
    if (idx == std::string_view::npos) return std::nullopt;
    unsigned carry = static_cast<unsigned>(idx);
    for (int b = 8; b >= 0; --b) {
      const unsigned x = f[static_cast<std::size_t>(b)] * 42u + carry;
      f[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(x & 0xFF);
      carry = x >> 8;
    }
  }
  Payload77 p{};
  for (std::size_t i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>((f[i] << 1) | (f[i + 1] >> 7));
  p[8] = static_cast<std::uint8_t>(f[8] << 1);
  return p;
}

std::string Ft8Protocol::unpackFreeText(std::span<const std::uint8_t> payload) {
  if (payload.size() < 9) throw std::out_of_range("free text needs 9 bytes");
  std::array<std::uint8_t, 9> f{};
  f[0] = payload[0] >> 1;
  for (std::size_t i = 1; i < 9; ++i) f[i] = static_cast<std::uint8_t>((payload[i - 1] << 7) | (payload[i] >> 1));
  std::string s(FREE_TEXT_CHARS, ' ');
  for (int pos = FREE_TEXT_CHARS - 1; pos >= 0; --pos) {
    unsigned rem = 0;
    for (std::size_t b = 0; b < 9; ++b) {
      const unsigned x = (rem << 8) | f[b];
      f[b] = static_cast<std::uint8_t>(x / 42);
      rem = x % 42;
    }
    s[static_cast<std::size_t>(pos)] = CHAR_TABLE_FULL[rem];
  }
  return trimSpaces(s);
}

}  // namespace velkor::data::ft8
