import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A home-screen entry: icon, title, one-line summary; a tap opens `route`.
ItemDelegate {
    id: entry
    property string title
    property string summary
    property string systemImage
    property var route
    signal open(var route)
    width: parent ? parent.width : 0
    padding: 14
    onClicked: entry.open(entry.route)

    contentItem: RowLayout {
        spacing: 12
        Icon {
            symbol: entry.systemImage
            size: 22
            color: Theme.accentColor
            Layout.preferredWidth: 28
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label { text: entry.title; font.pixelSize: 16 }
            Label {
                text: entry.summary
                font.pixelSize: 13
                opacity: 0.6
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Icon { symbol: "chevron.right"; size: 13; color: palette.windowText; opacity: 0.35 }
    }
    background: Rectangle {
        radius: 14
        color: entry.pressed ? Qt.darker(Theme.card, 1.06) : Theme.card
    }
}
