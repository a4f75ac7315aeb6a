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
#include <vector>

namespace velkor::ai {

using AiToolRouterFn = std::function<std::vector<std::string>(const std::string& userText)>;

}  // namespace velkor::ai
