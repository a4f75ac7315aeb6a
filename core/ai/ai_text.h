#pragma once
// Trimming for the stream path: the same white-space set as shared::text::trim, but the end
// is found by walking back from the end, so a long line costs only its white space.

#include <string_view>

namespace velkor::ai {

std::string_view trimFast(std::string_view s);

}  // namespace velkor::ai
