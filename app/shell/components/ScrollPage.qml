import QtQuick
import QtQuick.Controls
import Velkor

// A screen whose content is one scrolling column with grouped sections. The whole width
// scrolls; in a wide window the column stays readable and centred. A control that takes the
// keyboard focus is scrolled into view.
ScreenPage {
    id: page
    default property alias content: column.data
    property int rowSpacing: 20
    property int margins: 16
    leftPadding: 0
    rightPadding: 0

    Flickable {
        id: flick
        objectName: "scrollArea"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * page.margins
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Column {
            id: column
            objectName: "contentColumn"
            x: page.sideMargin + page.margins
            y: page.margins
            width: flick.width - 2 * (page.sideMargin + page.margins)
            spacing: page.rowSpacing
        }
    }

    function showFocused() {
        const item = page.Window.activeFocusItem
        if (!item || !page.visible || !column.contains(column.mapFromItem(item, 0, 0)))
            return
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - page.margins)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height + page.margins)
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.showFocused() }
    }
}
