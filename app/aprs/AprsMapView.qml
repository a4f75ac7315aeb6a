import QtQuick
import QtQuick.Controls
import Velkor

// Every heard station as a labelled marker. The map frames all stations the first time it
// has any to show; after that the view stays where the user puts it, and the scope button
// frames the current stations again.
ScreenPage {
    id: page
    objectName: "aprsMap"
    title: "APRS 地图"

    property bool didFit: false
    readonly property color material: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.92)
    readonly property bool hasStations: AprsStore.stations.count > 0

    function fit(map) {
        const r = AprsStore.fitRegion()
        if (r === undefined) return
        map.setRegion(r.latitude, r.longitude, r.latitudeSpan, r.longitudeSpan, false)
        page.didFit = true
    }

    Label {
        objectName: "emptyState"
        visible: !page.hasStations
        anchors.centerIn: parent
        text: "暂无站点可显示"
        opacity: 0.6
    }

    Loader {
        objectName: "mapLoader"
        anchors.fill: parent
        active: page.hasStations
        sourceComponent: Item {
            GeoMap {
                id: map
                objectName: "stationMap"
                anchors.fill: parent
                darkMode: Theme.dark
                Component.onCompleted: {
                    setRegion(35.0, 105.0, 40.0, 60.0, false)
                    if (!page.didFit) page.fit(map)
                }
                Repeater {
                    model: AprsStore.stations
                    Column {
                        id: marker
                        required property string callsign
                        required property double latitude
                        required property double longitude
                        readonly property point at: map.revision >= 0 ? map.toView(latitude, longitude) : Qt.point(0, 0)
                        x: at.x - width / 2
                        y: at.y - badge.height / 2
                        spacing: 2
                        Rectangle {
                            id: badge
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 26
                            height: 26
                            radius: 13
                            color: Qt.rgba(Theme.accentColor.r, Theme.accentColor.g, Theme.accentColor.b, 0.2)
                            Icon { anchors.centerIn: parent; symbol: "antenna.radiowaves.left.and.right"; size: 14; color: Theme.accentColor }
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: marker.callsign
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            leftPadding: 4
                            rightPadding: 4
                            background: Rectangle { radius: height / 2; color: page.material }
                        }
                    }
                }
            }
            RoundButton {
                objectName: "fitButton"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 16
                flat: true
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/scope.svg"
                icon.color: Theme.accentColor
                Accessible.name: "显示全部站点"
                background: Rectangle { radius: width / 2; color: page.material }
                onClicked: page.fit(map)
            }
        }
    }
}
