#pragma once
// How an answer of the model is drawn: prose and fenced code blocks (a line whose trimmed
// text begins with three backticks opens or closes a block; the language name is dropped),
// and the prose's inline Markdown (emphasis, strong, code spans, links) as rich text. Block
// syntax (headings, lists, quotes) shows as written. Pure functions, GUI-free.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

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
// kept, `**strong**`, `*em*`/`_em_`, `` `code` `` and `[text](http…)` marked up. Unclosed
// markers show as written.
QString inlineMarkdownToHtml(const QString& prose, const QString& codeBackground);

// QML side: `Markdown.segments(text)` gives [{code: bool, text: …}], prose already as
// rich text.
class MarkdownLite : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantList segments(const QString& text, const QString& codeBackground) const;
};

}  // namespace velkor::app
