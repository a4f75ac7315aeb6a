import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The polar sky plot of one satellite with its elevation and azimuth under it.
ScreenPage {
    id: page
    required property var model
    required property int norad
    title: "雷达图"

    readonly property color secondary: Theme.secondaryText

    SatelliteRadarViewModel {
        id: view
        objectName: "radarViewModel"
        model: page.model
        norad: page.norad
    }
    StackView.onActivated: view.appear()

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        spacing: 16

        RadarPlot {
            objectName: "radarPlot"
            visible: view.hasPosition
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            readonly property real side: Math.min(page.width - 32, 360)
            Layout.preferredWidth: side
            Layout.preferredHeight: side
            hasCurrent: view.hasPosition
            currentAzimuth: view.azimuthDeg
            currentElevation: view.elevationDeg
            track: view.track
            accentColor: Theme.accentColor
            secondaryColor: page.secondary
            Accessible.name: "卫星雷达图"
        }
        RowLayout {
            visible: view.hasPosition
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            Label { objectName: "elevationReadout"; text: view.elevationText; textFormat: Text.PlainText; font.pixelSize: 16; color: page.secondary }
            Label { objectName: "azimuthReadout"; text: view.azimuthText; textFormat: Text.PlainText; font.pixelSize: 16; color: page.secondary }
        }
        Label {
            objectName: "waitingText"
            visible: !view.hasPosition
            Layout.alignment: Qt.AlignHCenter
            text: "等待位置解算…"
            color: page.secondary
        }
        Item { Layout.fillHeight: true }
    }
}
