#pragma once
// The list of blocks the assistant screen draws one answer as (see markdown_text.h for
// how the text is read).

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/ai/markdown_text.h"

namespace velkor::app {

// The blocks one answer is drawn as: each code segment, and each paragraph of prose
// (markdownParagraphs) as rich text. Setting a longer text keeps the blocks that did not
// change and converts only the paragraphs whose source changed, so a streaming answer
// re-lays out only its last paragraph.
//
// The text is set directly, or read from the "text" role of one row of a list model
// (`rows`, `row`) whenever that row changes: a long streaming answer then never passes
// through the QML engine, whose string copies would grow with the answer.
class MarkdownBlocks : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QString codeBackground READ codeBackground WRITE setCodeBackground NOTIFY codeBackgroundChanged)
  Q_PROPERTY(QString linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
  Q_PROPERTY(QAbstractItemModel* rows READ rows WRITE setRows NOTIFY rowsChanged)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
 public:
  enum Roles { CodeRole = Qt::UserRole + 1, ContentRole };
  struct Block {
    bool code = false;
    QString content;  // code as plain text, prose as rich text
    bool operator==(const Block&) const = default;
  };
  using QAbstractListModel::QAbstractListModel;

  static QList<Block> blocksOf(const QString& text, const QString& codeBackground, const QString& linkColor = {});

  QString text() const { return text_; }
  void setText(const QString& text);
  QString codeBackground() const { return codeBackground_; }
  void setCodeBackground(const QString& color);
  QString linkColor() const { return linkColor_; }
  void setLinkColor(const QString& color);
  QAbstractItemModel* rows() const { return rows_; }
  void setRows(QAbstractItemModel* rows);
  int row() const { return row_; }
  void setRow(int row);
  const QList<Block>& blocks() const { return blocks_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void textChanged();
  void codeBackgroundChanged();
  void linkColorChanged();
  void rowsChanged();
  void rowChanged();

 private:
  // One block with the source it was made of (a code segment or a prose paragraph).
  struct Source {
    bool code = false;
    QString text;
    bool operator==(const Source&) const = default;
  };
  static QList<Source> sourcesOf(const QString& text);
  static Block blockOf(const Source& source, const QString& codeBackground, const QString& linkColor);
  void rebuild();
  void readRow();

  QString text_;
  QString codeBackground_;
  QString linkColor_;
  QList<Source> sources_;
  QList<Block> blocks_;
  QPointer<QAbstractItemModel> rows_;
  int row_ = -1;
  int textRole_ = -1;
};

}  // namespace velkor::app
