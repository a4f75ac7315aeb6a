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
                text: card.now.toLocaleString(Qt.locale(), "HH:mm:ss")
                textFormat: Text.PlainText
                font.pixelSize: 34
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "dateLine"
                text: card.now.toLocaleString(Qt.locale(), "ddd  yyyy-MM-dd")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondaryText
            }
        }
        Rectangle {
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 6
            radius: height / 2
            color: Theme.accentTint
            RowLayout {
                id: badge
                anchors.centerIn: parent
                spacing: 5
                Icon { symbol: "globe"; size: 11; color: Theme.accentText }
                Label {
                    objectName: "utcClock"
                    text: card.utcHoursMinutes(card.now)
                    textFormat: Text.PlainText
                    color: Theme.accentText
                    font.pixelSize: 13
                }
                Label { text: "UTC"; color: Theme.accentText; font.pixelSize: 11; font.weight: Font.DemiBold }
            }
        }
        Label {
            objectName: "weatherLine"
            text: Weather.summary
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "quoteLine"
            text: Quote.displayText
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.secondaryText
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            topPadding: 2
            Layout.fillWidth: true
        }
    }

    Component.onCompleted: Quote.refreshIfNeeded()
}
