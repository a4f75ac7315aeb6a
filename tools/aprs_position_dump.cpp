// Development helper for tools/gen_aprs_fixture.py: reads tab-separated rows
// "compressed lat lon table code comment" and prints the information field we send.
#include <iostream>
#include <string>
#include <vector>

#include "core/shared/aprs.h"
#include "core/shared/text/text.h"

int main() {
  namespace text = velkor::shared::text;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> f;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
      f.push_back(line.substr(from, tab - from));
    }
    f.push_back(line.substr(from));
    if (f.size() != 6) return 1;
    std::cout << velkor::shared::Aprs::formatPosition(*text::parseDouble(f[1]), *text::parseDouble(f[2]), f[3], f[4],
                                                      f[5], f[0] == "1")
              << "\n";
  }
}
