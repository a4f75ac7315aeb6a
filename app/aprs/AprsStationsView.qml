import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Every station heard in position packets, in the store's order: a station keeps its row
// when heard again, new stations come last.
ScreenPage {
    id: page
    objectName: "aprsStations"
    title: "APRS 站点"


    Label {
        objectName: "emptyHint"
        visible: AprsStore.stations.count === 0
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        padding: 14
        wrapMode: Text.Wrap
        text: "还没有收到站点；连接 APRS-IS 并等待位置包。"
        opacity: 0.6
        background: Rectangle { radius: Theme.radius - 4; color: Theme.card }
    }

    ListView {
        id: list
        objectName: "stationList"
        visible: AprsStore.stations.count > 0
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        spacing: 1
        model: AprsStore.stations
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: row
            required property string callsign
            required property string positionText
            required property string comment
            required property string altitudeText
            required property string motionText
            required property string timeText
            width: list.width
            height: column.implicitHeight + 20
            color: Theme.card
            ColumnLayout {
                id: column
                x: 16
                y: 10
                width: parent.width - 32
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: row.callsign; textFormat: Text.PlainText; font.pixelSize: 16; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                    Label { text: row.positionText; textFormat: Text.PlainText; font.pixelSize: 12; font.family: "monospace"; opacity: 0.6 }
                }
                Label {
                    visible: row.comment !== ""
                    Layout.fillWidth: true
                    text: row.comment
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    opacity: 0.6
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Label { visible: row.altitudeText !== ""; text: row.altitudeText; textFormat: Text.PlainText; font.pixelSize: 11; opacity: 0.6 }
                    Label { visible: row.motionText !== ""; text: row.motionText; textFormat: Text.PlainText; font.pixelSize: 11; opacity: 0.6 }
                    Item { Layout.fillWidth: true }
                    Label { text: row.timeText; textFormat: Text.PlainText; font.pixelSize: 11; opacity: 0.6 }
                }
            }
        }
    }
}
