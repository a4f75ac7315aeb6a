import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// One row of a grouped list: optional icon, title, optional value on the trailing edge,
// a chevron when it opens a screen. Rows that act emit `clicked`.
ItemDelegate {
    id: row
    property string iconName
    property string value
    property bool navigates: false
    property bool destructive: false
    property bool wrapValue: false
    width: parent ? parent.width : 0
    implicitHeight: Math.max(48, implicitContentHeight + 20)
    hoverEnabled: enabled && (navigates || destructive)
    focusPolicy: Qt.NoFocus

    contentItem: RowLayout {
        spacing: 12
        Icon {
            visible: row.iconName !== ""
            symbol: row.iconName
            color: row.destructive ? "#E5484D" : Theme.accentColor
        }
        Label {
            text: row.text
            // The style's foreground follows the light or dark theme; the palette does not.
            color: row.destructive ? "#E5484D" : Material.foreground
            Layout.fillWidth: row.value === ""
            wrapMode: Text.Wrap
            opacity: row.enabled ? 1 : 0.4
        }
        Label {
            visible: row.value !== ""
            text: row.value
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            wrapMode: row.wrapValue ? Text.Wrap : Text.NoWrap
            elide: row.wrapValue ? Text.ElideNone : Text.ElideRight
            opacity: 0.6
        }
        Icon {
            visible: row.navigates
            symbol: "chevron.right"
            size: 14
            color: palette.windowText
            opacity: 0.35
        }
    }
    background: Rectangle {
        color: row.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
        radius: Theme.radius - 4
    }
}
