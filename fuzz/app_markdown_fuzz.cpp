// Model answers (any bytes, read as UTF-8) through the assistant's Markdown reader: every
// paragraph converts without fault, and the rich text it makes never names an image or a
// link to anything but http(s), whatever the answer holds.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "app/ai/markdown_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::app;
  const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const MarkdownSegment& segment : markdownSegments(answer)) {
    if (segment.kind == MarkdownSegment::Kind::Code) continue;
    for (const QString& paragraph : markdownParagraphs(segment.text)) {
      const QString html = inlineMarkdownToHtml(paragraph, "#eee", "#06c");
      if (html.contains(QLatin1String("<img"), Qt::CaseInsensitive)) __builtin_trap();
      for (qsizetype at = html.indexOf(QLatin1String("<a href=\"")); at >= 0;
           at = html.indexOf(QLatin1String("<a href=\""), at + 1)) {
        const QString url = html.mid(at + 9, 8);
        if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) __builtin_trap();
      }
    }
  }
  return 0;
}
