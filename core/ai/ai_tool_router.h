#pragma once
// What the chat engine needs of the keyword router of the AI tools: given the text of the
// user's last message, the names of the tools worth offering. Never fails; the empty set
// means "no narrowing" and the engine then offers every tool.
//
// The router matches keyword groups case-insensitively at word boundaries (an ASCII letter,
// digit or "_" right before or after an occurrence prevents the match) and answers the
// union of the matching groups' tools. Its keyword table lives with the tools; the engine
// takes it as this function so that it can run with any router, or none.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::ai {

using AiToolRouterFn = std::function<std::vector<std::string>(const std::string& userText)>;

}  // namespace velkor::ai

namespace velkor::ai {

// The keyword router: every rule whose keyword occurs in the user's text contributes its
// tool names; the union, in rule order, is the route. Some names belong to no built-in
// tool, which then leaves the request without tools.
class AiToolRouter {
 public:
  struct Rule {
    std::vector<std::string> keywords;  // lower case
    std::vector<std::string> tools;
    bool operator==(const Rule&) const = default;
  };

  static const AiToolRouter& shared();

  const std::vector<Rule>& rules() const { return rules_; }
  // Tool names in first-seen order; empty for a blank text or no keyword.
  std::vector<std::string> route(const std::string& userText) const;
  // True when `keyword` occurs in `text` with no ASCII letter, digit or "_" right before
  // or after it (ignoring case).
  static bool keywordMatches(std::string_view text, std::string_view keyword);
  // The router as the engine's hook.
  static AiToolRouterFn asFunction();

 private:
  AiToolRouter();
  std::vector<Rule> rules_;
};

}  // namespace velkor::ai
