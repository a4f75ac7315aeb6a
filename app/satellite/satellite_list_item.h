#pragma once
// One row of the satellite list and the list filter: plain values, shared by the list
// store, its screens and the assistant's app facade.

#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"
#include "core/shared/transmitter.h"

namespace velkor::app {

// `text` without the characters at either end for which `blank` holds.
template <typename Blank>
QString trimEnds(const QString& text, Blank blank) {
  qsizetype from = 0, to = text.size();
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  return text.mid(from, to - from);
}

// One satellite of the catalogue joined with everything the list shows about it.
struct SatelliteListItem {
  data::satellite::tle::TleRecord record;
  QString name;                              // record.name as text
  std::optional<facade::PassSnapshot> pass;  // the tracker's next pass of it
  std::vector<shared::Transmitter> radios;   // all of its transmitters, tracker order
  QStringList modes;                         // active transmitter modes, then built-in ones
  std::optional<QString> amsatStatus;        // latest AMSAT report
  QSet<QString> categoryIds;
  bool reminderEnabled = false;
  bool isAmateur = false;

  qint32 id() const { return record.norad; }
  bool hasActiveRadio() const;
  bool isInPass() const { return pass && pass->isCurrentlyVisible; }
};

// The list filter; the default value is the empty filter.
struct SatelliteFilter {
  QString nameQuery;
  QSet<QString> modes;  // the empty label selects satellites without any mode
  QSet<QString> categoryIds;
  bool onlyUpcoming = false;  // a pass that has not begun
  bool onlyInPass = false;
  bool onlyAmsat = false;

  // nameQuery without space separators and tabs at either end (line breaks stay).
  QString keyword() const { return trimSpacesAndTabs(nameQuery); }
  bool isActive() const;
  // Whether one row passes; `keyword` is keyword(), computed once by the caller.
  bool accepts(const SatelliteListItem& item, const QString& keyword) const;

  // The mode labels the filter screen offers: the core's full list, in its order.
  static const QStringList& selectableModes();
  static QString trimSpacesAndTabs(const QString& text);

  bool operator==(const SatelliteFilter&) const = default;
};

}  // namespace velkor::app
