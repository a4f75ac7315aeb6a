import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Base of every screen: the page background, a bar with the title and, above the root of
// a tab, a back button that pops the tab's path. `push(route)` opens a screen on this tab.
Page {
    id: page
    readonly property bool canGoBack: page.StackView.index > 0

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
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }
}
