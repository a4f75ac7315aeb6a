import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// One row of a grouped list: optional icon, title, optional value on the trailing edge,
// a chevron when it opens a screen. Rows that act emit `clicked`; they take the keyboard
// focus with Tab and act on Space or Enter. A row that does something in place (neither a
// value nor a screen behind it) has its title in the accent colour, so it reads as a button.
ItemDelegate {
    id: row
    property string iconName
    property string value
    property bool navigates: false
    property bool destructive: false
    property bool wrapValue: false
    width: parent ? parent.width : 0
    implicitHeight: Math.max(48, implicitContentHeight + 20)
    // Rows without a value are actions; rows with one only show it, unless they navigate.
    property bool acts: navigates || destructive || value === ""
    readonly property bool isAction: value === "" && !navigates && !destructive
    hoverEnabled: enabled && acts
    focusPolicy: acts ? Qt.StrongFocus : Qt.NoFocus

    contentItem: RowLayout {
        spacing: 12
        Icon {
            visible: row.iconName !== ""
            symbol: row.iconName
            color: row.destructive ? Theme.destructive : Theme.accentColor
        }
        Label {
            text: row.text
            textFormat: Text.PlainText
            color: row.destructive ? Theme.destructive : row.isAction ? Theme.accentText : Theme.text
            Layout.fillWidth: row.value === ""
            wrapMode: Text.Wrap
            opacity: row.enabled ? 1 : 0.4
        }
        Label {
            visible: row.value !== ""
            text: row.value
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            wrapMode: row.wrapValue ? Text.Wrap : Text.NoWrap
            elide: row.wrapValue ? Text.ElideNone : Text.ElideRight
            color: Theme.secondaryText
        }
        Icon {
            visible: row.navigates
            symbol: "chevron.right"
            size: 14
            color: Theme.tertiary
        }
    }
    background: FocusFrame {
        control: row
        radius: Theme.radius - 4
    }
}
