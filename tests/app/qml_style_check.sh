#!/usr/bin/env bash
# Two rules every screen keeps, checked over the QML text:
# - dates follow the app's Chinese locale only through `Qt.locale()`
#   (`date.toLocaleString(Qt.locale(), "ddd HH:mm")`): `Qt.formatDateTime` and its siblings
#   format with English names whatever the locale;
# - every colour comes from the theme (`Theme.*`): no colour literals, no `palette.*`, whose
#   text colour does not follow the app's dark theme;
# - text that is not a literal is drawn as plain text (qml_plain_text_check.py says how).
# Fails listing every offending line. Usage: qml_style_check.sh <file.qml>...
set -uo pipefail
status=0
if grep -nE 'Qt\.format(DateTime|Date|Time)\(' "$@"; then
  echo "FAIL: format dates with date.toLocaleString(Qt.locale(), format) instead" >&2
  status=1
fi
if grep -nE '"#[0-9A-Fa-f]{3,8}"|Qt\.(rgba|rgb|hsla|hsva)\( *[0-9.]|: *"(white|black|red|green|blue|gray|grey|yellow|orange|purple)"|palette\.' "$@"; then
  echo "FAIL: take every colour from Theme" >&2
  status=1
fi
if ! /usr/bin/python3 "$(dirname "$0")/qml_plain_text_check.py" "$@"; then
  status=1
fi
[ $status -eq 0 ] && echo "OK"
exit $status
