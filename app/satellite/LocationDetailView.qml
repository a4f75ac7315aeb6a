import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The observer station: where its position came from, its coordinates, locator and zones,
// the hand entry of coordinates, and a map of the station.
ScrollPage {
    id: page
    required property var model
    required property var location
    title: "定位详情"

    StationViewModel {
        id: view
        objectName: "stationViewModel"
        model: page.model
    }

    GroupedSection {
        header: "当前定位"
        ListRow { objectName: "sourceRow"; text: "来源"; value: page.location ? page.location.statusText : ""; wrapValue: true }
        ListRow { objectName: "latitudeRow"; text: "纬度"; value: view.latitudeValue }
        ListRow { objectName: "longitudeRow"; text: "经度"; value: view.longitudeValue }
        ListRow { objectName: "altitudeRow"; text: "海拔"; value: view.altitudeValue }
        ListRow {
            objectName: "relocateButton"
            text: "重新定位"; iconName: "location.fill"
            onClicked: if (page.location) page.location.requestLocation()
        }
    }
    GroupedSection {
        header: "分区"
        ListRow { objectName: "gridRow"; text: "Maidenhead"; value: view.gridText }
        ListRow { objectName: "cqRow"; text: "CQ 分区"; value: view.cqZoneText }
        ListRow { objectName: "ituRow"; text: "ITU 分区"; value: view.ituZoneText }
    }
    GroupedSection {
        ListRow {
            objectName: "editLink"
            text: "手动修改坐标"; iconName: "pencil"; navigates: true
            onClicked: editor.open()
        }
    }
    GroupedSection {
        header: "位置地图"
        Item {
            width: parent.width
            height: 220
            GeoMap {
                id: map
                objectName: "stationMap"
                anchors.fill: parent
                clip: true
                darkMode: Theme.dark
                // The map starts on the station with a span of 10 degrees; later fixes
                // leave it where the user put it.
                Component.onCompleted: setRegion(view.latitude, view.longitude, 10, 10, false)
            }
            RoundButton {
                objectName: "centerButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                flat: true
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/scope.svg"
                icon.color: Theme.accentColor
                icon.width: 15
                icon.height: 15
                background: Rectangle { radius: width / 2; color: Theme.dark ? Qt.rgba(0.12, 0.12, 0.12, 0.85) : Qt.rgba(1, 1, 1, 0.85) }
                onClicked: map.setRegion(view.latitude, view.longitude, map.latitudeSpan, map.longitudeSpan, false)
            }
        }
    }

    // The station editor lies over this screen and comes back to it when saved.
    Popup {
        id: editor
        objectName: "stationEditor"
        parent: page
        x: 0
        y: 0
        width: page.width
        height: page.height
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
        // Shown like a pushed page: no fade, no zoom.
        enter: Transition {}
        exit: Transition {}
        background: Rectangle { color: Theme.background }
        onAboutToShow: view.beginEditing()
        contentItem: StationEditView {
            stationModel: view
            onDismissed: editor.close()
        }
    }
}
