import QtQuick
import QtQuick.Controls
import Velkor

// One section of a grouped list: a small header, the rows on a card, a small footer.
Column {
    id: section
    property string header
    property string footer
    // Footers are plain text; a screen whose own footer holds markup says so here.
    property int footerFormat: Text.PlainText
    default property alias rows: body.data
    width: parent ? parent.width : 0
    spacing: 6

    Label {
        visible: section.header !== ""
        text: section.header
        textFormat: Text.PlainText
        leftPadding: 16
        font.pixelSize: 13
        color: Theme.secondaryText
    }
    Rectangle {
        width: parent.width
        height: body.implicitHeight
        radius: Theme.radius - 4
        color: Theme.card
        Column {
            id: body
            width: parent.width
        }
    }
    Label {
        id: footerLabel
        visible: section.footer !== ""
        text: section.footer
        textFormat: section.footerFormat
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.secondaryText
    }
}
