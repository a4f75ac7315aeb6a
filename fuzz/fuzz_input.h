#pragma once
// Shared pieces of the fuzz targets: the input cut into parts, and a transport that
// answers each request at once with the next part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/net/http_transport.h"

namespace velkor::fuzz {

// The parts of the input between record separators (0x1E); seeds keep one answer per part.
inline std::vector<std::string> parts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0x1E) {
      out.emplace_back();
    } else {
      out.back() += static_cast<char>(data[i]);
    }
  }
  return out;
}

// Answers the n-th request with the n-th part as a 200 body; past the parts, a failure.
class ScriptedTransport : public shared::net::HttpTransport {
 public:
  explicit ScriptedTransport(std::vector<std::string> answers) : answers_(std::move(answers)) {}
  void get(const std::string&, std::int32_t, Callback callback) override {
    if (next_ < answers_.size()) {
      callback(shared::net::HttpResponse{200, answers_[next_++], std::nullopt});
    } else {
      callback(shared::net::HttpResponse{0, std::nullopt, std::string("no answer")});
    }
  }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

}  // namespace velkor::fuzz
