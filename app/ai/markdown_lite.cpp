/*
 * Turns one answer's text into the list model of blocks the view draws, and keeps that list in
 * step as the text, colors or watched row change. sourcesOf cuts the text into one Source per code
 * segment or prose paragraph, and blockOf turns each into a Block. rebuild reuses the blocks whose
 * source is unchanged, then reports changed, inserted or removed rows. Every setter ends in
 * rebuild, either directly or through readRow and setText.
 */
#include "app/ai/markdown_lite.h"

#include <QVariantMap>

namespace velkor::app {

// Example: "a\n\nb\n```\nx\n```" gives the prose "a\n\nb", split into "a" and "b", then the code
// block "x".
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
    for (const QString& paragraph : markdownParagraphs(shown)) {
      sources.append({false, paragraph});
    }
  }
  return sources;
}

MarkdownBlocks::Block MarkdownBlocks::blockOf(const Source& source, const QString& codeBackground,
                                              const QString& linkColor) {
  // Only prose goes through inlineMarkdownToHtml, so only prose blocks depend on the two colors.
  return {source.code, source.code ? source.text : inlineMarkdownToHtml(source.text, codeBackground, linkColor)};
}

QList<MarkdownBlocks::Block> MarkdownBlocks::blocksOf(const QString& text, const QString& codeBackground,
                                                      const QString& linkColor) {
  QList<Block> blocks;
  for (const Source& s : sourcesOf(text)) blocks.append(blockOf(s, codeBackground, linkColor));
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
  // With no cached sources, rebuild converts every block again; code blocks come out equal and
  // emit no change.
  sources_.clear();  // every prose block is converted again
  rebuild();
  emit codeBackgroundChanged();
}

void MarkdownBlocks::setLinkColor(const QString& color) {
  if (color == linkColor_) return;
  linkColor_ = color;
  sources_.clear();
  rebuild();
  emit linkColorChanged();
}

void MarkdownBlocks::setRows(QAbstractItemModel* rows) {
  if (rows == rows_) return;
  if (rows_) disconnect(rows_, nullptr, this, nullptr);
  rows_ = rows;
  // The role is looked up by the name "text"; it is -1 when the model has none, and readRow then
  // does nothing.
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
  // A missing model or role, or a row out of range, keeps the current text instead of clearing it.
  if (!rows_ || textRole_ < 0 || row_ < 0 || row_ >= rows_->rowCount()) return;
  setText(rows_->data(rows_->index(row_, 0), textRole_).toString());
}

void MarkdownBlocks::rebuild() {
  // Blocks whose source did not change keep their rich text; only the others are converted.
  const QList<Source> sources = sourcesOf(text_);
  QList<Block> next;
  next.reserve(sources.size());
  for (qsizetype i = 0; i < sources.size(); ++i) {
    // After a color change sources_ is empty, so no block is reused.
    const bool same = i < sources_.size() && i < blocks_.size() && sources_[i] == sources[i];
    next.append(same ? blocks_[i] : blockOf(sources[i], codeBackground_, linkColor_));
  }
  sources_ = sources;
  // Shared rows change in place, then the tail is inserted or removed: going from 3 to 5 blocks
  // inserts rows 3 to 4.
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
