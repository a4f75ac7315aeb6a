/*
 * Downloads the SatNOGS transmitter list and turns it into Transmitter values. fetch asks the
 * mirror first and the SatNOGS DB second through a source chain. readAnswer decides per answer
 * whether it is usable, and the callback receives either the first non-empty parsed list or every
 * address's reason joined. parse reads a JSON array and keeps only objects that give a positive
 * catalog number and at least one positive frequency, filling the other fields from fallback keys.
 */
#include "core/shared/satnogs_transmitters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/shared/net/source_chain.h"
#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::shared {

std::string toString(const Transmitter& t) {
  return "Transmitter(norad=" + std::to_string(t.norad) + ", name=" + t.name + ", mode=" + t.mode +
         ", uplinkHz=" + std::to_string(t.uplinkHz) + ", downlinkHz=" + std::to_string(t.downlinkHz) +
         ", inverted=" + (t.inverted ? "true" : "false") + ", status=" + t.status + ")";
}

std::string toString(const TransmitterSnapshot& snapshot) {
  return "TransmitterSnapshot(transmitters=" + text::listText(snapshot.transmitters) +
         ", error=" + text::orNull(snapshot.error) + ")";
}

std::string SatnogsTransmitters::mirrorUrl(const net::ServiceHosts& hosts) {
  return net::httpsUrl(hosts.mirror, MIRROR_PATH);
}

std::string SatnogsTransmitters::url(const net::ServiceHosts& hosts) {
  return net::httpsUrl(hosts.satnogs, SATNOGS_PATH);
}

std::vector<std::string> SatnogsTransmitters::sources(const net::ServiceHosts& hosts) {
  // The mirror comes first, so the SatNOGS DB is asked only when the mirror's answer is unusable.
  return {mirrorUrl(hosts), url(hosts)};
}

namespace {

// The list of one answer, or the reason why it gives none.
net::SourceReading<std::vector<Transmitter>> readAnswer(const net::HttpResponse& response) {
  // The reason is the transport's error text when it has one, otherwise the status, such as "HTTP
  // 503". A successful response is taken to carry a body.
  if (!response.isSuccess()) return response.error.value_or("HTTP " + std::to_string(response.status));
  // A blank body, a parse exception and a list with no usable entry all count as failures, so the
  // chain tries the next address rather than delivering an empty list.
  if (text::isBlank(*response.body)) return std::string("响应为空");
  std::vector<Transmitter> list;
  try {
    list = SatnogsTransmitters::parse(*response.body);
  } catch (const std::exception& e) {
    return std::string("解析失败：") + e.what();
  }
  if (list.empty()) return std::string("解析结果为空");
  return list;
}

}  // namespace

void SatnogsTransmitters::fetch(const std::shared_ptr<net::HttpTransport>& transport, Callback callback,
                                const net::ServiceHosts& hosts) {
  fetchFrom(transport, sources(hosts), std::move(callback));
}

void SatnogsTransmitters::fetchFrom(const std::shared_ptr<net::HttpTransport>& transport,
                                    std::vector<std::string> sources, Callback callback) {
  net::startSourceChain<std::vector<Transmitter>>(
      transport, std::move(sources), TIMEOUT_MS, readAnswer,
      [callback = std::move(callback)](std::optional<std::vector<Transmitter>> list,
                                       const std::vector<std::string>& errors) {
        if (list) {
          callback(TransmitterSnapshot{std::move(*list), std::nullopt});
        } else {
          // Errors are empty only when no source was given at all, because the chain then ends
          // before any request.
          callback(TransmitterSnapshot{{}, errors.empty() ? "没有可用的转发器数据源" : net::joinSourceErrors(errors)});
        }
      });
}

std::optional<double> SatnogsTransmitters::optDouble(const MiniJson::Value* value) {
  if (value == nullptr) return std::nullopt;
  // A JSON number is used as is. A string is trimmed and then parsed, so " 145.8 " is accepted; an
  // empty string or any other kind of value gives none.
  if (const double* n = value->asNumber()) return *n;
  if (const std::string* s = value->asString()) {
    const std::string_view trimmed = text::trim(*s);
    if (!trimmed.empty()) return text::parseDouble(trimmed);
  }
  return std::nullopt;
}

std::optional<bool> SatnogsTransmitters::optBoolean(const MiniJson::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (const bool* b = value->asBool()) return *b;
  if (const std::string* s = value->asString()) {
    // Case and surrounding spaces are ignored, so "True" and " FALSE " both count; any other word
    // gives none.
    const std::string word = text::toLower(text::trim(*s));
    if (word == "true") return true;
    if (word == "false") return false;
  }
  return std::nullopt;
}

std::optional<std::string> SatnogsTransmitters::cleanField(const std::string* value) {
  if (value == nullptr) return std::nullopt;
  const std::string_view trimmed = text::trim(*value);
  // "null" in any case counts as missing. Square brackets anywhere are removed before a second
  // trim, so "[FM]" gives "FM" and "[ ]" gives none.
  if (trimmed.empty() || text::equalsIgnoreCase(trimmed, "null")) return std::nullopt;
  std::string stripped;
  for (char c : trimmed) {
    if (c != '[' && c != ']') stripped.push_back(c);
  }
  std::string result(text::trim(stripped));
  if (result.empty()) return std::nullopt;
  return result;
}

namespace {

const std::string* stringMember(const MiniJson::Object& object, std::string_view key) {
  const MiniJson::Value* v = object.find(key);
  return v ? v->asString() : nullptr;
}

std::optional<std::string> cleanMember(const MiniJson::Object& object, std::string_view key) {
  return SatnogsTransmitters::cleanField(stringMember(object, key));
}

std::int64_t hertz(const MiniJson::Object& object, std::string_view key) {
  const auto value = SatnogsTransmitters::optDouble(object.find(key));
  // A missing or unreadable frequency counts as 0 Hz, and too large a value saturates instead of
  // wrapping.
  return value ? text::saturatingToInt64(*value) : 0;
}

// "145.800 MHz": whole MHz, then the kHz digits; sub-kHz digits are cut off.
std::string frequencyLabel(std::int64_t hz) {
  // For 145800000 the kHz part is 800, giving "145.800 MHz". For 437025500 the trailing 500 Hz are
  // cut, giving "437.025 MHz". For 7000 the "7" is padded to "007", giving "0.007 MHz".
  std::string khz = std::to_string((hz % 1000000) / 1000);
  khz.insert(0, 3 - std::min<std::size_t>(3, khz.size()), '0');
  return std::to_string(hz / 1000000) + "." + khz + " MHz";
}

std::optional<Transmitter> transmitterOf(const MiniJson::Object& object) {
  const auto noradValue = SatnogsTransmitters::optDouble(object.find("norad_cat_id"));
  // NaN is rejected before the integer conversion. After saturation, a zero or negative number is
  // rejected as well.
  if (!noradValue || std::isnan(*noradValue)) return std::nullopt;
  Transmitter t;
  t.norad = text::saturatingToInt32(*noradValue);
  if (t.norad <= 0) return std::nullopt;
  t.uplinkHz = hertz(object, "uplink_low");
  t.downlinkHz = hertz(object, "downlink_low");
  // An entry is kept only if at least one of its two frequencies is positive.
  if (t.uplinkHz <= 0 && t.downlinkHz <= 0) return std::nullopt;

  std::optional<std::string> mode = cleanMember(object, "uplink_mode");
  if (!mode) mode = cleanMember(object, "downlink_mode");
  if (!mode) mode = cleanMember(object, "mode");
  t.mode = mode.value_or("");

  std::optional<std::string> name = cleanMember(object, "name");
  if (!name) name = cleanMember(object, "description");
  if (!name) {
    // The downlink is preferred when it is positive, so mode "FM" with a downlink of 145800000
    // gets the name "FM 145.800 MHz".
    const std::string label = frequencyLabel(t.downlinkHz >= 1 ? t.downlinkHz : t.uplinkHz);
    name = text::isBlank(t.mode) ? label : t.mode + " " + label;
  }
  t.name = std::move(*name);

  const std::string* status = stringMember(object, "status");
  const std::string lowered = status ? text::toLower(text::trim(*status)) : std::string();
  // Status is lower-cased but not passed through cleanField, so brackets stay. A missing, blank or
  // "null" status becomes STATUS_UNKNOWN.
  t.status = lowered.empty() || lowered == "null" ? std::string(Transmitter::STATUS_UNKNOWN) : lowered;

  auto inverted = SatnogsTransmitters::optBoolean(object.find("inverted"));
  // The key "inverted" is read first and "invert" second; when neither holds a boolean, the
  // transmitter is not inverted.
  if (!inverted) inverted = SatnogsTransmitters::optBoolean(object.find("invert"));
  t.inverted = inverted.value_or(false);
  return t;
}

}  // namespace

std::vector<Transmitter> SatnogsTransmitters::parse(std::string_view json) {
  // Array order is kept, and non-object elements are skipped. Anything thrown here reaches
  // readAnswer, which turns it into a reason.
  const MiniJson::Array elements = MiniJson::readArray(json);
  std::vector<Transmitter> list;
  list.reserve(elements.size());
  for (const MiniJson::Value& element : elements) {
    const MiniJson::Object* object = element.asObject();
    if (object == nullptr) continue;
    if (auto t = transmitterOf(*object)) list.push_back(std::move(*t));
  }
  return list;
}

}  // namespace velkor::shared
