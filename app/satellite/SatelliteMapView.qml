import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// One satellite on a world map: its ground track in orange, a marker at the sub-satellite
// point, a card with the point and the coverage radius, and a button back to the satellite.
ScreenPage {
    id: page
    required property var model
    required property int norad
    title: "轨道地图"
    // The map uses the whole window, however wide.
    centred: false

    readonly property color secondary: Theme.secondaryText
    // The card colour, nearly opaque over the map.
    readonly property color material: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.92)

    SatelliteMapViewModel {
        id: view
        objectName: "mapViewModel"
        model: page.model
        norad: page.norad
    }
    StackView.onActivated: view.appear()

    Loader {
        objectName: "mapLoader"
        anchors.fill: parent
        active: view.hasPosition
        sourceComponent: Item {
            GeoMap {
                id: map
                objectName: "groundTrackMap"
                anchors.fill: parent
                polylines: view.segments
                polylineColor: Theme.orange
                polylineWidth: 3
                darkMode: Theme.dark
                markerVisible: true
                markerLatitude: view.subLatitude
                markerLongitude: view.subLongitude
                markerTitle: view.markerTitle
                markerColor: Theme.blue
                // A new map starts on the satellite, without animation.
                Component.onCompleted: setRegion(view.subLatitude, view.subLongitude, 60, 80, false)
                Connections {
                    target: view
                    function onRecenterRequested() {
                        map.setRegion(view.subLatitude, view.subLongitude, 60, 80, true)
                    }
                }
            }
            Rectangle {
                objectName: "infoCard"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 16
                width: info.implicitWidth + 20
                height: info.implicitHeight + 20
                radius: 10
                color: page.material
                ColumnLayout {
                    id: info
                    x: 10
                    y: 10
                    spacing: 4
                    Label { objectName: "subpointText"; text: view.subpointText; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.text }
                    Label { objectName: "coverageText"; text: view.coverageText; textFormat: Text.PlainText; font.pixelSize: 11; color: page.secondary }
                }
            }
            RoundButton {
                objectName: "recenterButton"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 16
                flat: true
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/location-fill.svg"
                icon.color: Theme.accentColor
                Accessible.name: "回到卫星"
                background: Rectangle { radius: width / 2; color: page.material }
                onClicked: view.recenter()
            }
        }
    }

    ColumnLayout {
        objectName: "emptyState"
        visible: !view.hasPosition
        anchors.centerIn: parent
        width: parent.width
        spacing: 10
        Icon { Layout.alignment: Qt.AlignHCenter; symbol: "scope"; size: 36; color: page.secondary }
        Label { Layout.alignment: Qt.AlignHCenter; text: "等待位置解算"; font.pixelSize: 17; font.weight: Font.DemiBold; color: Theme.text }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "TLE 加载并选中该卫星后，这里显示地面轨迹与覆盖范围。"
            font.pixelSize: 13
            color: page.secondary
        }
    }
}
