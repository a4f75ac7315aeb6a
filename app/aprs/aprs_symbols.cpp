/*
 * Builds the list that the symbol picker offers from a fixed static table, one QVariantMap of
 * table, code and name per entry, in table order. Each call returns a new list. The C++ literal
 * "\\" is a single backslash, so that entry belongs to the alternate table.
 */
#include "app/aprs/aprs_symbols.h"

#include <QVariantMap>

namespace velkor::app::aprs {

QVariantList commonSymbols() {
  struct Entry {
    const char* table;
    const char* code;
    const char* name;
  };
  static const Entry entries[] = {
      {"/", ">", "汽车"},
      {"/", "[", "行人"},
      {"/", "b", "自行车"},
      {"/", "j", "吉普"},
      {"/", "k", "卡车"},
      {"/", "u", "巴士"},
      {"/", "-", "房屋"},
      {"/", "_", "气象站"},
      {"/", "#", "数字中继"},
      {"/", "&", "网关"},
      {"\\", "#", "数字中继（备用表）"},
      {"/", "r", "中继"},
      {"/", "s", "卫星"},
      {"/", "S", "航天器"},
      {"/", "Y", "天线"},
  };
  QVariantList out;
  for (const Entry& e : entries) {
    out.append(QVariantMap{{"table", QString::fromUtf8(e.table)},
                           {"code", QString::fromUtf8(e.code)},
                           {"name", QString::fromUtf8(e.name)}});
  }
  return out;
}

}  // namespace velkor::app::aprs
