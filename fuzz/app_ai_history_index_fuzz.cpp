// The assistant's history index (any bytes) through its reader: the entries that read, and
// they write back to an index that reads the same, undamaged.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/ai/ai_history_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::app;
  const AiHistoryIndexRead read = parseAiHistoryIndex(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (read.unreadable && !read.sessions.isEmpty()) __builtin_trap();
  const AiHistoryIndexRead again = parseAiHistoryIndex(aiHistoryIndexJson(read.sessions));
  if (again.unreadable || again.damaged || again.sessions != read.sessions) __builtin_trap();
  return 0;
}
