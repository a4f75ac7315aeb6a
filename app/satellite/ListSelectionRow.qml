import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A choice row: the title, and a check mark in the accent colour while selected.
ItemDelegate {
    id: row
    property bool selected: false
    width: parent ? parent.width : 0
    implicitHeight: 48
    focusPolicy: Qt.NoFocus
    contentItem: RowLayout {
        Label {
            text: row.text
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Icon {
            visible: row.selected
            symbol: "checkmark"
            size: 16
            color: Theme.accentColor
        }
    }
    background: Rectangle { color: row.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent" }
}
