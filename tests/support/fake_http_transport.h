#pragma once
// An in-memory HttpTransport for client tests. Answers come from a table by URL (unknown
// URLs get a transport error). In the immediate mode the answer is given inside get, as the
// app's transport does for an invalid URL; otherwise it waits until answerPending().

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/shared/net/http_transport.h"

namespace velkor::testing {

using shared::net::HttpResponse;
using shared::net::HttpTransport;

class FakeHttpTransport : public HttpTransport {
 public:
  struct Request {
    std::string url;
    std::int32_t timeoutMs;
  };

  explicit FakeHttpTransport(bool immediate = true) : immediate_(immediate) {}

  void answer(const std::string& url, HttpResponse response) { responses_[url] = std::move(response); }
  void answerOk(const std::string& url, std::string body) {
    answer(url, HttpResponse{200, std::move(body), std::nullopt});
  }

  void get(const std::string& url, std::int32_t timeoutMs, Callback callback) override {
    requests.push_back(Request{url, timeoutMs});
    pending_.emplace_back(url, std::move(callback));
    if (immediate_) answerPending();
  }

  // Delivers every waiting answer, including those of requests started meanwhile.
  void answerPending() {
    while (!pending_.empty()) {
      auto [url, callback] = std::move(pending_.front());
      pending_.erase(pending_.begin());
      callback(responseFor(url));
    }
  }

  std::size_t pendingCount() const { return pending_.size(); }

  std::vector<Request> requests;

 private:
  HttpResponse responseFor(const std::string& url) const {
    const auto it = responses_.find(url);
    if (it != responses_.end()) return it->second;
    return HttpResponse{0, std::nullopt, "无法连接：" + url};
  }

  bool immediate_;
  std::map<std::string, HttpResponse> responses_;
  std::vector<std::pair<std::string, Callback>> pending_;
};

}  // namespace velkor::testing
