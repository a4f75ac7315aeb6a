import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// The next passes near the observer: at most five rows, each opening its satellite.
Card {
    id: card
    required property var model
    signal open(var route)

    readonly property var passes: card.model ? card.model.nearbyPasses : []
    readonly property bool searching: card.model ? card.model.isSearchingNearby : false

    ColumnLayout {
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Label { text: "附近过境卫星"; font.pixelSize: 17; font.weight: Font.DemiBold; color: Theme.text }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "manageLink"
                text: "管理"
                flat: true
                font.pixelSize: 15
                Material.foreground: Theme.accentText
                onClicked: card.open(Routes.plain(Route.SatelliteManagement))
            }
        }
        RowLayout {
            visible: card.searching && card.passes.length === 0
            spacing: 8
            BusyIndicator { running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
            Label { text: "正在计算过境…"; color: Theme.secondaryText }
        }
        Repeater {
            objectName: "passRows"
            model: card.passes.slice(0, 5)
            ItemDelegate {
                id: passRow
                required property var modelData
                Layout.fillWidth: true
                padding: 4
                focusPolicy: Qt.StrongFocus
                onClicked: card.open(Routes.satellite(Route.SatelliteDetail, modelData.norad))
                background: FocusFrame { control: passRow; radius: 8 }
                contentItem: RowLayout {
                    ColumnLayout {
                        spacing: 2
                        Label { text: passRow.modelData.name; textFormat: Text.PlainText; font.pixelSize: 15; font.weight: Font.Medium; color: Theme.text }
                        Label {
                            text: passRow.modelData.isCurrentlyVisible ? "在境" : "即将过境"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: passRow.modelData.isCurrentlyVisible ? Theme.success : Theme.secondaryText
                        }
                    }
                    Item { Layout.fillWidth: true }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: "AOS " + new Date(passRow.modelData.aosMs).toLocaleString(Qt.locale(), "MM-dd HH:mm")
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.text
                        }
                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: "最大仰角 " + passRow.modelData.maxElevationDeg.toFixed(0) + "°"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.secondaryText
                        }
                    }
                }
            }
        }
        Label {
            objectName: "noPasses"
            visible: !(card.searching && card.passes.length === 0) && card.passes.length === 0
            text: "48 小时内暂无过境"
            color: Theme.secondaryText
        }
        Button {
            objectName: "detailLink"
            text: "查看雷达与详情"
            flat: true
            font.pixelSize: 15
            Material.foreground: Theme.accentText
            onClicked: {
                const norad = card.model && card.model.selectedNorad !== undefined
                        && card.model.selectedNorad !== null ? card.model.selectedNorad : 0
                card.open(Routes.satellite(Route.SatelliteDetail, norad))
            }
        }
    }
}
