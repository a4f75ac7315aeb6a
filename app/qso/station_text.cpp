#include "app/qso/station_text.h"

namespace velkor::app {

QString StationText::callsign(const QString& text) { return text.trimmed().toUpper(); }

QString StationText::locator(const QString& text) {
  QString out = text.trimmed();
  // The field pair is upper case; every later letter pair (subsquare, ...) lower case,
  // and the digit pairs between them have no case.
  for (qsizetype i = 0; i < out.size(); ++i) out[i] = i < 2 ? out[i].toUpper() : out[i].toLower();
  return out;
}

}  // namespace velkor::app
