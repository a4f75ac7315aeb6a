#include "app/ai/markdown_lite.h"

#include <QVariantMap>

namespace velkor::app {

namespace {

// Blanks, tabs and other space separators; line breaks are not trimmed.
bool isInlineSpace(QChar c) {
    return c == QChar('\t') || c.category() == QChar::Separator_Space;
}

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

// The end of a span opened at `from` by `marker`: the next occurrence with text between.
qsizetype closingMarker(const QString& text, qsizetype from, const QString& marker) {
    const qsizetype end = text.indexOf(marker, from);
    return end > from ? end : -1;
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

QString inlineMarkdownToHtml(const QString& prose, const QString& codeBackground) {
    QString html;
    html.reserve(prose.size() + 16);
    const qsizetype n = prose.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = prose[i];
        if (c == QChar('`')) {
            const qsizetype end = closingMarker(prose, i + 1, QStringLiteral("`"));
            if (end > 0) {
                html += QStringLiteral("<code style=\"background-color:%1\">").arg(codeBackground) +
                        prose.mid(i + 1, end - i - 1).toHtmlEscaped() + QStringLiteral("</code>");
                i = end + 1;
                continue;
            }
        } else if (c == QChar('*') && i + 1 < n && prose[i + 1] == QChar('*')) {
            const qsizetype end = closingMarker(prose, i + 2, QStringLiteral("**"));
            if (end > 0) {
                html += QStringLiteral("<b>") + inlineMarkdownToHtml(prose.mid(i + 2, end - i - 2), codeBackground) +
                        QStringLiteral("</b>");
                i = end + 2;
                continue;
            }
        } else if ((c == QChar('*') || c == QChar('_')) && i + 1 < n && !prose[i + 1].isSpace()) {
            const qsizetype end = closingMarker(prose, i + 1, QString(c));
            if (end > 0 && !prose[end - 1].isSpace()) {
                html += QStringLiteral("<i>") + inlineMarkdownToHtml(prose.mid(i + 1, end - i - 1), codeBackground) +
                        QStringLiteral("</i>");
                i = end + 1;
                continue;
            }
        } else if (c == QChar('[')) {
            const qsizetype close = prose.indexOf(QStringLiteral("]("), i + 1);
            const qsizetype lineEnd = prose.indexOf(QChar('\n'), i);
            const qsizetype urlEnd = close > 0 ? prose.indexOf(QChar(')'), close + 2) : -1;
            const QString url = urlEnd > 0 ? prose.mid(close + 2, urlEnd - close - 2) : QString();
            const bool sameLine = lineEnd < 0 || urlEnd < lineEnd;
            if (urlEnd > 0 && sameLine &&
                (url.startsWith(QStringLiteral("https://")) || url.startsWith(QStringLiteral("http://")))) {
                html += QStringLiteral("<a href=\"%1\">").arg(url.toHtmlEscaped()) +
                        inlineMarkdownToHtml(prose.mid(i + 1, close - i - 1), codeBackground) + QStringLiteral("</a>");
                i = urlEnd + 1;
                continue;
            }
        }
        if (c == QChar('\n')) {
            html += QStringLiteral("<br>");
        } else if (c == QChar('\r')) {
            // Part of a CR LF line end; the line feed makes the break.
        } else if (c == QChar(' ') && (i == 0 || prose[i - 1] == QChar(' ') || prose[i - 1] == QChar('\n'))) {
            html += QStringLiteral("&nbsp;");  // white space is preserved
        } else {
            html += QString(c).toHtmlEscaped();
        }
        ++i;
    }
    return html;
}

QList<MarkdownBlocks::Source> MarkdownBlocks::sourcesOf(const QString& text) {
    QList<Source> sources;
    for (const MarkdownSegment& s : markdownSegments(text)) {
        QString shown = s.text;
        // The segment's own last line feed ends its box, it adds no empty line.
        if (shown.endsWith(QChar('\n'))) shown.chop(1);
        if (s.kind == MarkdownSegment::Kind::Code) {
            sources.append({true, shown});
            continue;
        }
        for (const QString& paragraph : shown.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            sources.append({false, paragraph});
        }
    }
    return sources;
}

MarkdownBlocks::Block MarkdownBlocks::blockOf(const Source& source, const QString& codeBackground) {
    return {source.code, source.code ? source.text : inlineMarkdownToHtml(source.text, codeBackground)};
}

QList<MarkdownBlocks::Block> MarkdownBlocks::blocksOf(const QString& text, const QString& codeBackground) {
    QList<Block> blocks;
    for (const Source& s : sourcesOf(text)) blocks.append(blockOf(s, codeBackground));
    return blocks;
}

void MarkdownBlocks::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
    emit textChanged();
}

void MarkdownBlocks::setCodeBackground(const QString& color) {
    if (color == codeBackground_) return;
    codeBackground_ = color;
    sources_.clear();  // every prose block is converted again
    rebuild();
    emit codeBackgroundChanged();
}

void MarkdownBlocks::setRows(QAbstractItemModel* rows) {
    if (rows == rows_) return;
    if (rows_) disconnect(rows_, nullptr, this, nullptr);
    rows_ = rows;
    textRole_ = rows ? int(rows->roleNames().key("text", -1)) : -1;
    if (rows) {
        connect(rows, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                    if (row_ >= first.row() && row_ <= last.row() && (roles.isEmpty() || roles.contains(textRole_))) {
                        readRow();
                    }
                });
        connect(rows, &QAbstractItemModel::modelReset, this, &MarkdownBlocks::readRow);
    }
    readRow();
    emit rowsChanged();
}

void MarkdownBlocks::setRow(int row) {
    if (row == row_) return;
    row_ = row;
    readRow();
    emit rowChanged();
}

void MarkdownBlocks::readRow() {
    if (!rows_ || textRole_ < 0 || row_ < 0 || row_ >= rows_->rowCount()) return;
    setText(rows_->data(rows_->index(row_, 0), textRole_).toString());
}

void MarkdownBlocks::rebuild() {
    // Blocks whose source did not change keep their rich text; only the others are converted.
    const QList<Source> sources = sourcesOf(text_);
    QList<Block> next;
    next.reserve(sources.size());
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const bool same = i < sources_.size() && i < blocks_.size() && sources_[i] == sources[i];
        next.append(same ? blocks_[i] : blockOf(sources[i], codeBackground_));
    }
    sources_ = sources;
    const int common = int(std::min(blocks_.size(), next.size()));
    for (int i = 0; i < common; ++i) {
        if (blocks_[i] == next[i]) continue;
        blocks_[i] = next[i];
        emit dataChanged(index(i), index(i));
    }
    if (next.size() > blocks_.size()) {
        beginInsertRows({}, int(blocks_.size()), int(next.size()) - 1);
        blocks_ = next;
        endInsertRows();
    } else if (next.size() < blocks_.size()) {
        beginRemoveRows({}, int(next.size()), int(blocks_.size()) - 1);
        blocks_ = next;
        endRemoveRows();
    }
}

int MarkdownBlocks::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(blocks_.size()); }

QVariant MarkdownBlocks::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= blocks_.size()) return {};
    const Block& b = blocks_[index.row()];
    if (role == CodeRole) return b.code;
    if (role == ContentRole) return b.content;
    return {};
}

QHash<int, QByteArray> MarkdownBlocks::roleNames() const { return {{CodeRole, "code"}, {ContentRole, "content"}}; }

}  // namespace velkor::app
