import QtQuick
import QtQuick.Controls
import Velkor

// A small capsule label in one colour, on that colour at 14 % opacity; never narrowed.
// `tint` is a text colour of the theme (readable on its own tint).
Rectangle {
    id: chip
    property string text
    property color tint: Theme.secondaryText
    property int horizontalPadding: 7
    property int verticalPadding: 3
    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    Label {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.tint
        font.pixelSize: 11
        maximumLineCount: 1
    }
}
