#pragma once
// Reading the tab-separated fixtures that the oracle scripts under tools/ write.

#include <fstream>
#include <string>
#include <vector>

namespace velkor::testing {

inline std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
    fields.push_back(line.substr(from, tab - from));
  }
  fields.push_back(line.substr(from));
  return fields;
}

// Rows of a fixture file, skipping blank lines and "#" comments. Empty when it is missing.
inline std::vector<std::vector<std::string>> readTsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') rows.push_back(splitTabs(line));
  }
  return rows;
}

}  // namespace velkor::testing
