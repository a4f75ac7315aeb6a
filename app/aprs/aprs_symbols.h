#pragma once
// The fixed table of common APRS symbols that the symbol picker offers, in its order:
// each entry {table, code, name}. The first is the default symbol of the settings.

#include <QVariantList>

namespace velkor::app::aprs {

QVariantList commonSymbols();

}  // namespace velkor::app::aprs
