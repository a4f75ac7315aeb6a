#include "app/ai/markdown_text.h"

#include <algorithm>

namespace velkor::app {

namespace {

// Blanks, tabs and other space separators; line breaks are not trimmed.
bool isInlineSpace(QChar c) { return c == QChar('\t') || c.category() == QChar::Separator_Space; }

QString trimInlineSpace(const QString& line) {
  qsizetype from = 0, to = line.size();
  while (from < to && isInlineSpace(line[from])) ++from;
  while (to > from && isInlineSpace(line[to - 1])) --to;
  return line.mid(from, to - from);
}

// Lines at every line feed that does not follow a carriage return.
QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QChar('\n') && !(i > 0 && text[i - 1] == QChar('\r'))) {
      lines.append(text.mid(start, i - start));
      start = i + 1;
    }
  }
  lines.append(text.mid(start));
  return lines;
}

}  // namespace

QList<MarkdownSegment> markdownSegments(const QString& text) {
  QList<MarkdownSegment> segments;
  QString pending;
  bool inCode = false;
  for (const QString& line : splitLines(text)) {
    if (trimInlineSpace(line).startsWith(QStringLiteral("```"))) {
      if (!pending.isEmpty()) {
        segments.append({inCode ? MarkdownSegment::Kind::Code : MarkdownSegment::Kind::Prose, pending});
        pending.clear();
      }
      inCode = !inCode;
      continue;
    }
    pending += line;
    pending += QChar('\n');
  }
  if (!pending.isEmpty()) {
    segments.append({inCode ? MarkdownSegment::Kind::Code : MarkdownSegment::Kind::Prose, pending});
  }
  if (segments.isEmpty()) segments.append({MarkdownSegment::Kind::Prose, text});
  return segments;
}

namespace {

// Converts one prose paragraph in a single pass. For every kind of closing marker a table
// holds the next position where that marker can close, so no opener ever scans ahead: a
// paragraph of thousands of unclosed "[" or "*" stays linear while it streams.
class InlineRenderer {
 public:
  InlineRenderer(const QString& prose, const QString& codeBackground, const QString& linkColor)
      : s_(prose), n_(prose.size()), codeBackground_(codeBackground), linkColor_(linkColor) {
    backtick_ = nextWhere([&](qsizetype i) { return s_[i] == QChar('`'); });
    strong_ = nextWhere([&](qsizetype i) { return isStar(i) && isStar(i + 1); });
    star_ = nextWhere([&](qsizetype i) { return isStar(i); });
    // "_" closes emphasis only at a word's end: "get_satellite_passes" stays as written.
    underscore_ =
        nextWhere([&](qsizetype i) { return s_[i] == QChar('_') && !(i + 1 < n_ && s_[i + 1].isLetterOrNumber()); });
    linkMiddle_ = nextWhere([&](qsizetype i) { return s_[i] == QChar(']') && i + 1 < n_ && s_[i + 1] == QChar('('); });
    paren_ = nextWhere([&](qsizetype i) { return s_[i] == QChar(')'); });
    lineEnd_ = nextWhere([&](qsizetype i) { return s_[i] == QChar('\n'); });
  }

  QString render() const {
    QString html;
    html.reserve(n_ + 16);
    render(html, 0, n_, false);
    return html;
  }

 private:
  bool isStar(qsizetype i) const { return i < n_ && s_[i] == QChar('*'); }

  // next[i]: the first position at or after i where `at` holds, n_ when none.
  template <typename Pred>
  QList<qsizetype> nextWhere(Pred at) const {
    QList<qsizetype> next(n_ + 1, n_);
    for (qsizetype i = n_ - 1; i >= 0; --i) next[i] = at(i) ? i : next[i + 1];
    return next;
  }

  // The closing marker from `table` at or after `from`, when it lies before `to` and
  // leaves text between.
  static qsizetype closing(const QList<qsizetype>& table, qsizetype from, qsizetype to) {
    const qsizetype end = table[std::min(from, to)];
    return end > from && end < to ? end : -1;
  }

  void render(QString& html, qsizetype from, qsizetype to, bool inLink) const {
    for (qsizetype i = from; i < to;) {
      const QChar c = s_[i];
      if (c == QChar('`')) {
        const qsizetype end = closing(backtick_, i + 1, to);
        if (end > 0) {
          html += QStringLiteral("<code style=\"background-color:%1\">").arg(codeBackground_) +
                  s_.mid(i + 1, end - i - 1).toHtmlEscaped() + QStringLiteral("</code>");
          i = end + 1;
          continue;
        }
      } else if (isStar(i) && isStar(i + 1) && i + 1 < to) {
        const qsizetype end = closing(strong_, i + 2, to - 1);
        if (end > 0) {
          html += QStringLiteral("<b>");
          render(html, i + 2, end, inLink);
          html += QStringLiteral("</b>");
          i = end + 2;
          continue;
        }
      } else if ((c == QChar('*') || c == QChar('_')) && i + 1 < to && !s_[i + 1].isSpace()) {
        // "_" opens only at a word's start.
        const bool opens = c == QChar('*') || i == 0 || !s_[i - 1].isLetterOrNumber();
        const qsizetype end = opens ? closing(c == QChar('*') ? star_ : underscore_, i + 1, to) : -1;
        if (end > 0 && !s_[end - 1].isSpace()) {
          html += QStringLiteral("<i>");
          render(html, i + 1, end, inLink);
          html += QStringLiteral("</i>");
          i = end + 1;
          continue;
        }
      } else if (c == QChar('[') && !inLink) {
        const qsizetype close = closing(linkMiddle_, i + 1, to);
        const qsizetype urlEnd = close > 0 ? closing(paren_, close + 2, to) : -1;
        const QString url = urlEnd > 0 ? s_.mid(close + 2, urlEnd - close - 2) : QString();
        const bool sameLine = lineEnd_[i] > urlEnd;
        if (urlEnd > 0 && sameLine &&
            (url.startsWith(QStringLiteral("https://")) || url.startsWith(QStringLiteral("http://")))) {
          html += QStringLiteral("<a href=\"%1\"").arg(url.toHtmlEscaped());
          if (!linkColor_.isEmpty()) html += QStringLiteral(" style=\"color:%1\"").arg(linkColor_);
          html += QChar('>');
          render(html, i + 1, close, true);
          html += QStringLiteral("</a>");
          i = urlEnd + 1;
          continue;
        }
      }
      if (c == QChar('\n')) {
        html += QStringLiteral("<br>");
      } else if (c == QChar('\r')) {
        // Part of a CR LF line end; the line feed makes the break.
      } else if (c == QChar(' ') && (i == from || s_[i - 1] == QChar(' ') || s_[i - 1] == QChar('\n'))) {
        html += QStringLiteral("&nbsp;");  // white space is preserved
      } else {
        html += QString(c).toHtmlEscaped();
      }
      ++i;
    }
  }

  const QString& s_;
  const qsizetype n_;
  const QString& codeBackground_;
  const QString& linkColor_;
  QList<qsizetype> backtick_, strong_, star_, underscore_, linkMiddle_, paren_, lineEnd_;
};

}  // namespace

QStringList markdownParagraphs(const QString& text) {
  QStringList paragraphs;
  qsizetype start = 0;
  QString lead;
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != QChar('\n') || i + 1 >= text.size() || text[i + 1] != QChar('\n')) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && text[end] == QChar('\n')) ++end;
    if (i > start) paragraphs.append(lead + text.mid(start, i - start));
    lead = QString(end - i - 2, QChar('\n'));
    start = i = end;
  }
  if (start < text.size()) paragraphs.append(lead + text.mid(start));
  return paragraphs;
}

QString inlineMarkdownToHtml(const QString& prose, const QString& codeBackground, const QString& linkColor) {
  return InlineRenderer(prose, codeBackground, linkColor).render();
}

}  // namespace velkor::app
