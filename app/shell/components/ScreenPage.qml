import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Base of every screen: the page background, a bar with the title and, above the root of
// a tab, a back button that pops the tab's path. `push(route)` opens a screen on this tab.
// In a wide window the content keeps a readable width, centred (`centred` false: full width).
Page {
    id: page
    readonly property bool canGoBack: page.StackView.index > 0
    property bool centred: true
    // Room on each side of the readable column.
    readonly property real sideMargin: centred ? Math.max(0, (width - Theme.contentMaxWidth) / 2) : 0
    leftPadding: sideMargin
    rightPadding: sideMargin

    // Esc and Alt+Left: a screen that shows something of its own on top (a lesson) closes
    // that and answers true; otherwise the window pops the screen.
    function handleBack() { return false }

    function push(route) {
        if (page.StackView.view)
            page.StackView.view.path.appendRoute(route)  // qmllint disable type
    }

    background: Rectangle { color: Theme.background }
    header: Rectangle {
        implicitHeight: 48
        color: Theme.background
        ToolButton {
            objectName: "backButton"
            visible: page.canGoBack
            anchors.left: parent.left
            anchors.leftMargin: page.sideMargin
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "qrc:/qt-project.org/imports/Velkor/icons/chevron-left.svg"
            icon.color: Theme.accentColor
            onClicked: page.StackView.view.path.removeLast()  // qmllint disable type
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 112
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.title
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }
}
