import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Local clock, UTC clock, the weather line and the quote of the day; ticks once a second.
Card {
    id: card
    property date now: new Date()

    function utcHoursMinutes(d) { return d.toISOString().substring(11, 16) }

    Timer {
        interval: 1000
        running: true
        repeat: true
        onTriggered: card.now = new Date()
    }

    ColumnLayout {
        width: parent.width
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "localClock"
                text: Qt.formatDateTime(card.now, "HH:mm:ss")
                font.pixelSize: 34
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Label {
                text: Qt.formatDateTime(card.now, "ddd  yyyy-MM-dd")
                font.pixelSize: 13
                opacity: 0.6
            }
        }
        Rectangle {
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(Theme.accentColor.r, Theme.accentColor.g, Theme.accentColor.b, 0.14)
            RowLayout {
                id: badge
                anchors.centerIn: parent
                spacing: 5
                Icon { symbol: "globe"; size: 11; color: Theme.accentColor }
                Label {
                    objectName: "utcClock"
                    text: card.utcHoursMinutes(card.now)
                    color: Theme.accentColor
                    font.pixelSize: 13
                }
                Label { text: "UTC"; color: Theme.accentColor; font.pixelSize: 11; font.weight: Font.DemiBold }
            }
        }
        Label {
            objectName: "weatherLine"
            text: Weather.summary
            font.pixelSize: 12
            opacity: 0.6
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "quoteLine"
            text: Quote.displayText
            font.pixelSize: 11
            opacity: 0.4
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            topPadding: 2
            Layout.fillWidth: true
        }
    }

    Component.onCompleted: Quote.refreshIfNeeded()
}
