import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The satellite list: the overview, the filter and category entries, then one card per
// visible satellite. A 5 s ticker moves the clock and the remaining times.
ScreenPage {
    id: page
    title: "卫星详情"
    required property var model
    required property var location

    SatelliteListState { id: listState }

    Timer {
        interval: 5000  // the clock and remaining times move in 5 s steps
        repeat: true
        running: true
        onTriggered: listState.tick()
    }

    StackView.onActivated: {
        if (page.model)
            Weather.refresh(page.model.latitude, page.model.longitude, false)
    }

    ListView {
        id: list
        objectName: "satelliteList"
        anchors.fill: parent
        clip: true
        model: SatelliteStore.visibleRows
        reuseItems: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        function toTop() { contentY = originY }
        // The view opens at its top, search field in view. The header keeps changing height
        // while it lays out (a long catalogue status wraps late), and the view moves its
        // origin and part of the way with it: a view that was at its top goes back there,
        // one the user moved stays put. Whether it was at the top is only learnt from moves
        // made while the header keeps the height it was laid out with.
        property bool atTop: true
        property real laidHeaderHeight: 0
        onContentYChanged: if (headerItem && headerItem.height === laidHeaderHeight) atTop = contentY - originY < 1

        header: Column {
            width: list.width
            onHeightChanged: {
                list.laidHeaderHeight = height
                if (list.atTop)
                    Qt.callLater(list.toTop)
            }
            spacing: 12
            topPadding: 6
            bottomPadding: 8

            Card {
                x: 12
                width: parent.width - 24
                SatelliteListOverview {
                    objectName: "overview"
                    width: parent.width
                    model: page.model
                    location: page.location
                    screenState: listState
                }
            }

            GroupedSection {
                x: 12
                width: parent.width - 24
                ListRow {
                    objectName: "filterRow"
                    text: "筛选卫星"; iconName: "line.3.horizontal.decrease"; navigates: true
                    onClicked: page.push(Routes.plain(Route.SatelliteFilter))
                }
                ListRow {
                    objectName: "categoryRow"
                    text: "分类"; iconName: "folder"; navigates: true
                    onClicked: page.push(Routes.plain(Route.SatelliteCategoryManager))
                }
            }

            Label {
                objectName: "emptyText"
                x: 28
                visible: SatelliteStore.visibleCount === 0
                text: listState.emptyText(SatelliteStore.filterActive)
                textFormat: Text.PlainText
                color: Theme.secondaryText
            }
        }

        delegate: SatelliteCard {
            screenState: listState
            onOpen: (route) => page.push(route)
        }
    }
}
