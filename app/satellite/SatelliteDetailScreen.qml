import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// One satellite: header, live panel, countdown, Doppler, transceivers, category link,
// sunlight, SSTV, and the radar and map buttons. Every text comes from the view model.
// Content that arrives late (the position, the transmitter list) lands in space kept for
// it, so the cards below do not jump.
ScrollPage {
    id: page
    required property var model
    required property int norad
    title: view.title
    margins: 12
    rowSpacing: 12

    readonly property color green: Theme.success
    readonly property color secondary: Theme.secondaryText

    SatelliteDetailViewModel {
        id: view
        objectName: "detailViewModel"
        model: page.model
        norad: page.norad
    }
    StackView.onActivated: view.appear()
    // While the transmitter list is on its way the card keeps the room of three rows (most
    // satellites have at most three), and keeps it once they came: a shorter list leaves
    // empty room rather than moving the cards below.
    readonly property real reservedRadioHeight: 3 * 58
    readonly property bool radiosLoading: view.transmitters.length === 0 && view.transmittersLoading
    property real radioRoom: 0
    function keepRadioRoom() {
        if (radiosLoading)
            radioRoom = Math.max(radioRoom, transceiverCard.implicitHeight - 2 * transceiverCard.padding)
    }
    onRadiosLoadingChanged: keepRadioRoom()
    Timer { id: roomTimer; interval: 0; onTriggered: page.keepRadioRoom() }
    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: view.tick()
    }

    component DetailCard: Card {
        default property alias rows: column.data
        padding: 14
        ColumnLayout {
            id: column
            width: parent ? parent.width : 0
            spacing: 8
        }
    }
    component ValueRow: RowLayout {
        id: valueRow
        property string label
        property string value
        property color valueColor: Theme.text
        Layout.fillWidth: true
        Label { text: valueRow.label; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.text }
        Item { Layout.fillWidth: true }
        Label {
            objectName: valueRow.objectName + "Value"
            text: valueRow.value
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: valueRow.valueColor
        }
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }
    component NumberBlock: ColumnLayout {
        id: block
        property string value
        property string label
        property bool big: true
        spacing: 2
        Label {
            text: block.value
            textFormat: Text.PlainText
            font.pixelSize: block.big ? 30 : 15
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Label {
            text: block.label
            textFormat: Text.PlainText
            font.pixelSize: block.big ? 12 : 11
            color: page.secondary
        }
    }
    component ActionButton: AccentButton {
        property int buttonPadding: 10
        Layout.fillWidth: true
        topPadding: buttonPadding
        bottomPadding: buttonPadding
        radius: buttonPadding
        font.pixelSize: 15
    }

    // 1. Header.
    DetailCard {
        objectName: "headerCard"
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Label { objectName: "headerTitle"; text: view.headerTitle; textFormat: Text.PlainText; font.pixelSize: 17; font.weight: Font.DemiBold; color: Theme.text }
                Label { objectName: "noradText"; text: view.noradText; textFormat: Text.PlainText; font.pixelSize: 11; color: page.secondary }
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "amsatChip"
                visible: view.amsatStatus !== ""
                Layout.alignment: Qt.AlignTop
                text: view.amsatStatus
                textFormat: Text.PlainText
                font.pixelSize: 11
                leftPadding: 7; rightPadding: 7; topPadding: 3; bottomPadding: 3
                readonly property color chipColor: view.amsatHeard ? page.green : page.secondary
                color: chipColor
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(parent.chipColor.r, parent.chipColor.g, parent.chipColor.b, 0.15)  // qmllint disable type
                }
            }
            ToolButton {
                objectName: "favoriteButton"
                Layout.alignment: Qt.AlignTop
                icon.source: view.isFavorite ? "qrc:/qt-project.org/imports/Velkor/icons/star-fill.svg" : "qrc:/qt-project.org/imports/Velkor/icons/star.svg"
                icon.color: view.isFavorite ? Theme.yellow : page.secondary
                onClicked: view.toggleFavorite()
            }
        }
    }

    // 2. Live panel, or the waiting card.
    DetailCard {
        id: livePanel
        objectName: "livePanel"
        visible: view.hasPosition
        RowLayout {
            Layout.fillWidth: true
            NumberBlock { value: view.elevationText; label: "仰角"; Layout.alignment: Qt.AlignTop }
            Item { Layout.fillWidth: true }
            NumberBlock { value: view.azimuthText; label: "方位"; Layout.alignment: Qt.AlignTop }
        }
        Divider {}
        RowLayout {
            Layout.fillWidth: true
            NumberBlock { big: false; value: view.rangeText; label: "斜距"; Layout.alignment: Qt.AlignTop }
            Item { Layout.fillWidth: true }
            NumberBlock { big: false; value: view.rangeRateText; label: "径向速度"; Layout.alignment: Qt.AlignTop }
            Item { Layout.fillWidth: true }
            NumberBlock { big: false; value: view.altitudeText; label: "高度"; Layout.alignment: Qt.AlignTop }
        }
    }
    // As tall as the live panel that replaces it.
    DetailCard {
        objectName: "waitingCard"
        visible: !view.hasPosition
        implicitHeight: livePanel.implicitHeight
        Label {
            width: parent.width
            height: livePanel.implicitHeight - 28
            verticalAlignment: Text.AlignVCenter
            text: "等待位置解算…"
            font.pixelSize: 13
            color: page.secondary
        }
    }

    // 3. Countdown.
    DetailCard {
        objectName: "countdownCard"
        ValueRow { objectName: "countdownRow"; label: "过境倒计时"; value: view.countdownText }
        Divider { visible: view.hasPass }
        ValueRow { visible: view.hasPass; label: "最大仰角"; value: view.maxElevationText }
    }

    // 4. Doppler.
    DetailCard {
        objectName: "dopplerCard"
        ValueRow { objectName: "downlinkRow"; label: "下行频率"; value: view.downlinkText }
        Divider {}
        ValueRow { objectName: "uplinkRow"; label: "上行频率"; value: view.uplinkText }
    }

    // 5. Transceivers.
    DetailCard {
        id: transceiverCard
        objectName: "transceiverCard"
        minimumContentHeight: page.radioRoom
        // After the layout settles: keeping the room changes this very height.
        onImplicitHeightChanged: roomTimer.restart()
        ValueRow {
            objectName: "activeCountRow"
            label: "活跃转发器"
            value: view.activeCountText
            valueColor: view.hasActiveTransmitter ? Theme.accentText : page.secondary
        }
        Repeater {
            objectName: "transmitterRows"
            model: view.transmitters
            ColumnLayout {
                id: radioRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Divider {}
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    RowLayout {
                        Layout.fillWidth: true
                        Label { text: radioRow.modelData.title; textFormat: Text.PlainText; font.pixelSize: 15; font.weight: Font.Medium; color: Theme.text; elide: Text.ElideRight; Layout.fillWidth: true }
                        Label {
                            text: radioRow.modelData.status
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: radioRow.modelData.isActive ? page.green : page.secondary
                        }
                    }
                    Label {
                        text: radioRow.modelData.frequencyText
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: page.secondary
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
        Divider { visible: view.transmitters.length === 0 }
        // While the list is on its way, the room of a few transmitter rows is kept.
        RowLayout {
            objectName: "transmittersLoadingRow"
            visible: view.transmitters.length === 0 && view.transmittersLoading
            Layout.preferredHeight: page.reservedRadioHeight
            spacing: 8
            BusyIndicator { running: parent.visible; implicitWidth: 22; implicitHeight: 22 }
            Label { text: "正在从 SatNOGS 拉取转发器…"; font.pixelSize: 13; color: page.secondary }
        }
        RowLayout {
            objectName: "transmittersEmptyRow"
            visible: view.transmitters.length === 0 && !view.transmittersLoading
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "transmittersEmptyText"
                text: view.transmitterEmptyText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: page.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                objectName: "retryButton"
                text: "重试"
                flat: true
                Material.foreground: Theme.accentText
                font.pixelSize: 13
                onClicked: view.retryTransmitters()
            }
        }
    }

    // 6. Categories and reminders.
    DetailCard {
        ItemDelegate {
            id: assignmentLink
            objectName: "assignmentLink"
            Layout.fillWidth: true
            padding: 4
            focusPolicy: Qt.StrongFocus
            onClicked: page.push(Routes.satellite(Route.SatelliteAssignment, page.norad))
            background: FocusFrame { control: assignmentLink; radius: 8 }
            contentItem: RowLayout {
                spacing: 8
                Icon { symbol: "folder"; size: 18; color: Theme.text }
                Label { text: "归类与提醒"; font.pixelSize: 15; color: Theme.text }
                Item { Layout.fillWidth: true }
                Icon { symbol: "chevron.right"; size: 13; color: Theme.tertiary }
            }
        }
    }

    // 7. Sunlight.
    DetailCard {
        objectName: "sunlightCard"
        ValueRow {
            objectName: "sunlightRow"
            label: "日照状态"
            value: view.eclipsed ? "蚀中（地影）" : "日照中"
            valueColor: view.eclipsed ? Theme.destructive : page.green
        }
        Divider { visible: view.hasPosition }
        ValueRow { visible: view.hasPosition; label: "星下点"; value: view.subpointText }
        Divider { visible: view.hasPosition }
        ValueRow { visible: view.hasPosition; label: "轨道相位"; value: "—" }
    }

    // 8. SSTV.
    DetailCard {
        objectName: "sstvCard"
        visible: view.supportsSstv
        ValueRow { label: "SSTV 图像传输"; value: "该卫星支持" }
        Label {
            Layout.fillWidth: true
            text: view.sstvText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: page.secondary
            wrapMode: Text.Wrap
        }
        ActionButton {
            objectName: "sstvLink"
            text: "接收 SSTV 图像"
            buttonPadding: 9
            onClicked: page.push(Routes.sstvMain(view.sstvPreset, false))
        }
    }

    // 9. Radar and map.
    RowLayout {
        width: parent.width
        spacing: 12
        ActionButton {
            objectName: "radarLink"
            text: "打开雷达图"
            symbol: "dot.scope"
            Layout.preferredWidth: 1
            onClicked: page.push(Routes.satellite(Route.SatelliteRadar, page.norad))
        }
        ActionButton {
            objectName: "mapLink"
            text: "打开地图"
            symbol: "map"
            Layout.preferredWidth: 1
            onClicked: page.push(Routes.satellite(Route.SatelliteMap, page.norad))
        }
    }
}
