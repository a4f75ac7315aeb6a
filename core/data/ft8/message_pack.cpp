// Message level of the 77-bit payload: "CQ K1ABC FN42", "K1ABC W9XYZ R-10", "W9XYZ <PJ4/K1ABC> 73"
// become standard messages (type 1, type 2 with "/P"); everything else that fits 13
// characters of the free-text alphabet is sent as free text (type 0.0).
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
    if (!leftover.empty() || call1.empty() || call2.empty()) return std::nullopt;

    int ip1[1] = {0};
    int ip2[1] = {0};
    const std::int32_t n1 = Ft8Protocol::pack28(call1, ip1);
    const std::int32_t n2 = Ft8Protocol::pack28(call2, ip2);
    // The second field must hold a call: "K1ABC CQ" is not a standard message.
    if (n1 < 0 || n2 < Ft8Protocol::NTOKENS) return std::nullopt;
    const int g = Ft8Protocol::packGridOrReport(grid);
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
    if (auto standard = packStandard(shared::text::trim(upper))) return standard;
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
