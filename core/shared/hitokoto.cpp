/*
 * Turns one answer of the daily-quote service into a DailyQuoteSnapshot. fetch issues the GET with
 * TIMEOUT_MS and passes each response to read. read checks the status, body, JSON and quote in
 * that order and stops at the first failure with an error text.
 */
#include "core/shared/hitokoto.h"

#include <utility>

#include "core/shared/mini_json.h"
#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::shared {
namespace {

DailyQuoteSnapshot failure(std::string message) { return {{}, {}, std::move(message)}; }

std::string trimmedString(const MiniJson::Object& object, std::string_view key) {
  const MiniJson::Value* v = object.find(key);
  return v && v->asString() ? std::string(text::trim(*v->asString())) : std::string();
}

}  // namespace

std::string DailyQuoteSnapshot::displayText() const { return text::isBlank(from) ? text : text + " —— " + from; }

std::string toString(const DailyQuoteSnapshot& s) {
  return "DailyQuoteSnapshot(text=" + s.text + ", from=" + s.from + ", error=" + text::orNull(s.error) + ")";
}

DailyQuoteSnapshot Hitokoto::read(const net::HttpResponse& response) {
  if (!response.isSuccess()) {
    // The transport's own error text wins; otherwise the HTTP status is reported.
    return failure(response.error.value_or("一言请求失败：HTTP " + std::to_string(response.status)));
  }
  if (text::isBlank(*response.body)) return failure("一言响应为空");
  MiniJson::Object root;
  try {
    root = MiniJson::readObject(*response.body);
  } catch (const std::exception& e) {
    return failure(std::string("一言解析失败：") + e.what());  // "null" when the reader gave no message
  }
  std::string quote = trimmedString(root, "hitokoto");
  // Without a non-blank hitokoto string the answer fails, while a missing source only leaves from
  // empty.
  if (quote.empty()) return failure("一言正文为空");
  return {std::move(quote), trimmedString(root, "from"), std::nullopt};
}

void Hitokoto::fetch(const std::shared_ptr<net::HttpTransport>& transport,
                     std::function<void(const DailyQuoteSnapshot&)> callback, std::string_view url) {
  net::guardedGet(transport, std::string(url), TIMEOUT_MS,
                  [callback = std::move(callback)](const net::HttpResponse& response) { callback(read(response)); });
}

}  // namespace velkor::shared
