import QtQuick
import QtQuick.Templates as T
import Velkor

// The background of a tappable row or card: the fill while pressed or hovered, and a ring
// in the accent colour while it has the keyboard focus.
Rectangle {
    property T.AbstractButton control  // the button or row behind which it lies
    property color restColor: "transparent"
    color: control && control.pressed ? Theme.fill
         : control && control.hovered ? Qt.tint(restColor, Qt.rgba(Theme.fill.r, Theme.fill.g, Theme.fill.b, 0.6))
         : restColor
    border.width: control && control.visualFocus ? 2 : 0
    border.color: Theme.accentColor
}
