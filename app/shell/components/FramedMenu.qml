import QtQuick
import QtQuick.Controls
import Velkor

// A menu on the card colour inside a thin frame: the style's shadow alone vanishes on the
// dark theme's black page.
Menu {
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.separator
    }
}
