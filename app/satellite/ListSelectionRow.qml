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
    focusPolicy: Qt.StrongFocus
    contentItem: RowLayout {
        Label {
            text: row.text
            textFormat: Text.PlainText
            color: Theme.text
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
    background: FocusFrame { control: row }
}
