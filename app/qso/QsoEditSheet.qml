import QtQuick
import QtQuick.Controls
import Velkor

// The QSO form in a modal sheet over the screen; closing it drops unsaved edits. The sheet
// takes the keyboard focus when it opens, so Esc closes it at once and Tab stays inside.
Popup {
    id: sheet
    property var entry: null
    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    focus: true
    onClosed: entry = null

    function show(e) {
        entry = e
        open()
    }

    background: Rectangle { color: Theme.background }
    contentItem: Loader {
        active: sheet.entry !== null
        sourceComponent: QsoEditView {
            objectName: "qsoEditView"
            entry: sheet.entry
            onClosed: sheet.close()
        }
    }
}
