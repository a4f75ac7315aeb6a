import QtQuick
import QtQuick.Controls
import Velkor

// The filled accent button of the list overview's location and data rows.
AbstractButton {
    id: button
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.StrongFocus
    background: Rectangle {
        radius: 9
        color: Theme.accentColor
        opacity: button.pressed ? 0.75 : 1
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.text
    }
    contentItem: Label {
        text: button.text
        textFormat: Text.PlainText
        color: Theme.onAccent
        font.pixelSize: 15
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
