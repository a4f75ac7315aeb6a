import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The top of the satellite list: search, hints, counts, the category filter chips, the
// clock with the place, the location button and the catalogue state with its refresh.
ColumnLayout {
    id: overview
    property var model
    property var location
    property SatelliteListState screenState
    readonly property color secondary: Theme.secondaryText
    spacing: 12

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: searchRow.implicitHeight + 20
        radius: 10
        color: Theme.fill
        RowLayout {
            id: searchRow
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8
            Icon { symbol: "magnifyingglass"; size: 16; color: overview.secondary }
            TextField {
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "搜索卫星名称或编号"
                placeholderTextColor: overview.secondary
                text: SatelliteStore.nameQuery
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                background: null
                topPadding: 0
                bottomPadding: 0
                onTextEdited: SatelliteStore.nameQuery = text
            }
            ToolButton {
                objectName: "clearSearch"
                visible: SatelliteStore.nameQuery !== ""
                implicitWidth: 28
                implicitHeight: 28
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/xmark-circle-fill.svg"
                icon.color: overview.secondary
                onClicked: SatelliteStore.nameQuery = ""
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: "点击卫星可归入自定义分类。已归入分类的卫星在列表中高亮显示，可用「分类」按钮管理与筛选。"
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: overview.secondary
    }

    Row {
        id: stats
        Layout.fillWidth: true
        Repeater {
            model: [
                { "caption": "轨道目录", "value": SatelliteFormat.groupedCount(SatelliteStore.itemCount) },
                { "caption": "业余卫星",
                  "value": SatelliteFormat.groupedCount(overview.model ? overview.model.amateurSatelliteCount : 0) },
                { "caption": "已分类", "value": String(SatelliteStore.categorizedCount) },
                { "caption": "分类数", "value": String(CategoryManager.categoryCount) }
            ]
            Column {
                required property var modelData
                objectName: "stat" + modelData.caption
                width: stats.width / 4
                spacing: 2
                Label {
                    objectName: "statValue"
                    text: parent.modelData.value
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: Theme.accentText
                }
                Label { text: parent.modelData.caption; textFormat: Text.PlainText; font.pixelSize: 12; color: overview.secondary }
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: "「轨道目录」为全量卫星；「附近过境」只预测业余卫星"
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: overview.secondary
    }

    Row {
        objectName: "categoryFilterRow"
        visible: SatelliteStore.filterCategoryIds.length > 0
        spacing: 6
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "已按分类筛选"
            font.pixelSize: 13
            color: overview.secondary
        }
        Repeater {
            model: SatelliteStore.categoryFilterChips
            AbstractButton {
                id: chip
                required property var modelData
                objectName: "filterChip"
                leftPadding: 7
                rightPadding: 7
                topPadding: 3
                bottomPadding: 3
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                onClicked: SatelliteStore.removeCategoryFromFilter(modelData.id)
                background: Rectangle {
                    radius: height / 2
                    color: Theme.accentTint
                }
                contentItem: Row {
                    spacing: 4
                    Label { text: chip.modelData.title; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.accentText }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "xmark"
                        size: 9
                        color: Theme.accentText
                    }
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        ListPillButton {
            objectName: "locateButton"
            Layout.alignment: Qt.AlignTop
            text: "获取定位"
            onClicked: if (overview.location) overview.location.requestLocation()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "clock"
                text: overview.screenState ? overview.screenState.clockText : ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: Theme.text
            }
            Label {
                objectName: "placeLine"
                Layout.fillWidth: true
                text: Weather.city !== "" ? Weather.city : (overview.location ? overview.location.statusText : "")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: overview.secondary
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        ListPillButton {
            objectName: "reloadButton"
            Layout.alignment: Qt.AlignTop
            text: "更新卫星源"
            enabled: !(overview.model && overview.model.isLoadingSatellites)
            onClicked: if (overview.model) overview.model.loadSatellites(true)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 6
                Label {
                    text: overview.model ? overview.model.lastUpdatedText : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: Theme.text
                }
                // The refresh runs: said here, where the user pressed.
                BusyIndicator {
                    objectName: "reloadBusy"
                    visible: running
                    running: overview.model ? overview.model.isLoadingSatellites : false
                    implicitWidth: 18
                    implicitHeight: 18
                    padding: 0
                }
            }
            Label {
                objectName: "dataStatusLabel"
                Layout.fillWidth: true
                text: overview.model ? overview.model.dataStatusSummary : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: overview.secondary
            }
            // The failed sources' addresses and reasons, only when asked for.
            Button {
                id: detailsButton
                objectName: "dataStatusDetailsButton"
                visible: overview.model ? overview.model.dataStatusDetails !== "" : false
                checkable: true
                flat: true
                padding: 0
                topInset: 0
                bottomInset: 0
                text: checked ? "收起详情" : "详情"
                font.pixelSize: 13
            }
            Label {
                objectName: "dataStatusDetails"
                visible: detailsButton.visible && detailsButton.checked
                Layout.fillWidth: true
                text: overview.model ? overview.model.dataStatusDetails : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 12
                color: overview.secondary
            }
        }
    }
}
