import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A prominent button: the accent as its fill, its text and icon in the colour that reads on
// the accent.
Button {
    id: button
    property string symbol
    property int radius: 10
    contentItem: RowLayout {
        spacing: 6
        Item { Layout.fillWidth: true }
        Icon { visible: button.symbol !== ""; symbol: button.symbol; size: 17; color: Theme.onAccent }
        Label { text: button.text; textFormat: Text.PlainText; color: Theme.onAccent; font: button.font }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        implicitHeight: 40
        radius: button.radius
        color: Theme.accentColor
        opacity: button.enabled ? (button.pressed ? 0.8 : 1) : 0.4
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.text
    }
}
