/*
 * Fetches element sets for a group by handing its configured URLs to a shared source chain. Each
 * HTTP answer is read into parsed records or an error text, and the caller's callback gets one
 * TleFetchOutcome.
 */
#include "core/data/satellite/tle/tle_client.h"

#include <utility>

#include "core/data/satellite/tle/tle_text_parser.h"
#include "core/shared/net/source_chain.h"
#include "core/shared/text/text_form.h"

namespace velkor::data::satellite::tle {

namespace net = shared::net;

std::string toString(const TleFetchOutcome& outcome) {
  return "TleFetchOutcome(records=" + shared::text::listText(outcome.records) +
         ", error=" + shared::text::orNull(outcome.error) + ")";
}

namespace {

// The status code is not reported: a refusal without an error text, a missing body and a
// body without a usable set all read as "nothing parsed".
net::SourceReading<std::vector<TleRecord>> readAnswer(const net::HttpResponse& response) {
  std::vector<TleRecord> records;
  // Parser exceptions are swallowed and treated as an empty result, so a malformed body falls
  // through to the error branch.
  if (response.isSuccess()) {
    try {
      records = TleTextParser::parse(*response.body);
    } catch (const std::exception&) {
      records.clear();
    }
  }
  // Records win over any error text; otherwise the response's own error is used, or NOTHING_PARSED
  // when it carries none.
  if (!records.empty()) return records;
  return response.error.value_or(TleClient::NOTHING_PARSED);
}

}  // namespace

void TleClient::fetch(TleGroup group, std::int32_t timeoutMs, Callback callback) const {
  std::vector<std::string> urls = endpoints_.urls(group);
  // With no URLs the callback runs at once, before fetch returns, with an empty record list.
  if (urls.empty()) {
    callback(TleFetchOutcome{{}, std::string(NO_ADDRESS_ERROR)});
    return;
  }
  net::startSourceChain<std::vector<TleRecord>>(
      http_, std::move(urls), timeoutMs, readAnswer,
      [callback = std::move(callback)](std::optional<std::vector<TleRecord>> records,
                                       const std::vector<std::string>& errors) {
        if (records) {
          callback(TleFetchOutcome{std::move(*records), std::nullopt});
        } else {
          // When no source yielded records, the errors collected from each source are joined into
          // one message.
          callback(TleFetchOutcome{{}, net::joinSourceErrors(errors)});
        }
      });
}

}  // namespace velkor::data::satellite::tle
