#pragma once
// Lookup into the generated Unicode case tables (see tools/gen_unicode_case.py).

namespace velkor::shared::text::detail {

struct CaseMapping {
  char32_t chars[3];
  int length;
};

// Full mappings (unconditional special casing included); unmapped code points map to themselves.
CaseMapping upperMapping(char32_t cp);
CaseMapping lowerMapping(char32_t cp);

}  // namespace velkor::shared::text::detail
