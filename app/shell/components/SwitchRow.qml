import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A row with a title and a switch.
Item {
    id: row
    property alias text: label.text
    property alias checked: toggle.checked
    signal toggled(bool checked)
    width: parent ? parent.width : 0
    implicitHeight: Math.max(48, label.implicitHeight + 20)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        Label {
            id: label
            textFormat: Text.PlainText
            Layout.fillWidth: true
            color: Theme.text
            wrapMode: Text.Wrap
        }
        Switch {
            id: toggle
            objectName: row.objectName.replace("Row", "Switch")
            onToggled: row.toggled(checked)
        }
    }
}
