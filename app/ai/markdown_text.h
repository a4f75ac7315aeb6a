#pragma once
// How an answer of the model is read: prose and fenced code blocks (a line whose trimmed
// text begins with three backticks opens or closes a block; the language name is dropped),
// and the prose's inline Markdown (emphasis, strong, code spans, links) as rich text. Block
// syntax (headings, lists, quotes) shows as written. Pure functions of Qt Core only; the
// answer is outside text, so nothing it holds becomes markup of its own.

#include <QList>
#include <QString>
#include <QStringList>

namespace velkor::app {

struct MarkdownSegment {
  enum class Kind { Prose, Code };
  Kind kind = Kind::Prose;
  QString text;
  bool operator==(const MarkdownSegment&) const = default;
};

// Every segment ends with a line feed, except the single prose fallback (the whole text)
// when no segment was made. A carriage return before a line feed keeps the two together as
// one line end, which is not split.
QList<MarkdownSegment> markdownSegments(const QString& text);

// Inline Markdown of one prose segment as Qt rich text: everything escaped, line breaks
// kept, `**strong**`, `*em*`/`_em_`, `` `code` `` and `[text](http…)` marked up (links in
// `linkColor` when one is given). Unclosed markers show as written, and so does "_" inside
// a word. The text never names an image or anything else the view would fetch: raw HTML
// and `![alt](url)` come out as text and a link. Linear in the length of the prose.
QString inlineMarkdownToHtml(const QString& prose, const QString& codeBackground, const QString& linkColor = {});

// Paragraphs of prose at runs of blank lines. A run longer than one blank line keeps its
// extra breaks at the head of the next paragraph; empty paragraphs are dropped.
QStringList markdownParagraphs(const QString& text);

}  // namespace velkor::app
