import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A home-screen entry: icon, title, one-line summary; a tap (or Space/Enter once it has the
// keyboard focus) opens `route`.
ItemDelegate {
    id: entry
    property string title
    property string summary
    property string systemImage
    property var route
    signal open(var route)
    width: parent ? parent.width : 0
    padding: 14
    focusPolicy: Qt.StrongFocus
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
            Label { text: entry.title; textFormat: Text.PlainText; font.pixelSize: 16; color: Theme.text }
            Label {
                text: entry.summary
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Icon { symbol: "chevron.right"; size: 13; color: Theme.tertiary }
    }
    background: FocusFrame {
        control: entry
        restColor: Theme.card
        radius: 14
    }
}
