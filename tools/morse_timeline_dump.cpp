// Development helper for tools/gen_morse_fixture.py: for each line "wpm<TAB>text" of stdin
// prints "morse<TAB>steps" where steps are "T60 S60 T180 ..." (tone / silence, milliseconds).
#include <iostream>
#include <string>

#include "core/shared/morse_code.h"
#include "core/shared/text/text.h"

int main() {
  using namespace velkor::shared;
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return 1;
    const int wpm = *text::parseInt32(line.substr(0, tab));
    const std::string morse = MorseCode::toMorse(line.substr(tab + 1));
    std::cout << morse << '\t';
    bool first = true;
    for (const auto& step : MorseCode::timeline(morse, wpm)) {
      std::cout << (first ? "" : " ") << (step.isTone ? 'T' : 'S') << step.durationMs;
      first = false;
    }
    std::cout << '\n';
  }
}
