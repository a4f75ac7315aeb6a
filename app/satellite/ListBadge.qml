import QtQuick
import QtQuick.Controls
import Velkor

// A title and a value side by side on a light fill: the card's pass-time badge.
Rectangle {
    id: badge
    property string title
    property string value
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 10
    radius: 7
    color: Theme.fill
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.title
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.secondaryText
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.value
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.accentText
        }
    }
}
