#!/bin/sh
# Runs a test as on a machine without qml6-module-qt-labs-folderlistmodel: a copy of the test
# binary with a qt.conf whose QML import folder holds every installed module but that one.
# Arguments: the test binary, then its own arguments.
set -eu
binary=$1
shift
qml=$(qtpaths6 --query QT_INSTALL_QML)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/qml/Qt/labs"
for f in "$qml"/*; do [ "$(basename "$f")" = Qt ] || ln -s "$f" "$work/qml/"; done
for f in "$qml"/Qt/*; do [ "$(basename "$f")" = labs ] || ln -s "$f" "$work/qml/Qt/"; done
for f in "$qml"/Qt/labs/*; do [ "$(basename "$f")" = folderlistmodel ] || ln -s "$f" "$work/qml/Qt/labs/"; done
cp "$binary" "$work/test"
cat > "$work/qt.conf" <<CONF
[Paths]
Prefix=$(qtpaths6 --query QT_INSTALL_PREFIX)
Libraries=$(qtpaths6 --query QT_INSTALL_LIBS)
Plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
Translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS)
Qml2Imports=$work/qml
CONF
"$work/test" "$@"
