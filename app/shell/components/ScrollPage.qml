import QtQuick
import QtQuick.Controls
import Velkor

// A screen whose content is one scrolling column with grouped sections.
ScreenPage {
    id: page
    default property alias content: column.data
    property int rowSpacing: 20
    property int margins: 16

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * page.margins
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Column {
            id: column
            x: page.margins
            y: page.margins
            width: flick.width - 2 * page.margins
            spacing: page.rowSpacing
        }
    }
}
