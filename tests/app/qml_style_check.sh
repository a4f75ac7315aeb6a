#!/usr/bin/env bash
# Dates in QML follow the app's Chinese locale only through `Qt.locale()`
# (`date.toLocaleString(Qt.locale(), "ddd HH:mm")`): `Qt.formatDateTime` and its siblings
# format with English names whatever the locale. Fails listing every use of them.
# Usage: qml_locale_check.sh <file.qml>...
set -euo pipefail
if grep -nE 'Qt\.format(DateTime|Date|Time)\(' "$@"; then
  echo "FAIL: format dates with date.toLocaleString(Qt.locale(), format) instead" >&2
  exit 1
fi
echo "OK"
