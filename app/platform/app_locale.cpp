#include "app/platform/app_locale.h"

namespace velkor::app {

const QLocale& chineseLocale() {
    static const QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    return locale;
}

void installChineseLocale() { QLocale::setDefault(chineseLocale()); }

}  // namespace velkor::app
