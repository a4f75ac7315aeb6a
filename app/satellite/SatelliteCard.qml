import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// One satellite of the list: name and origin, number, next pass elevation, reminder and
// expand buttons, AMSAT status, mode and category chips, transmitter count, the detail block
// with transmitters and links, and the pass-time badges. Texts come from the row model.
Item {
    id: card
    required property int norad
    required property string name
    required property string noradText
    required property bool isAmateur
    required property bool hasPass
    required property bool inPass
    required property string elevationText
    required property string aosText
    required property string losText
    required property var losMs
    required property bool reminderEnabled
    required property string amsatStatus
    required property bool amsatHeard
    required property var modeChips
    required property var categoryChips
    required property string categoryOverflow
    required property bool categorised
    required property int radioCount
    required property int activeRadioCount
    required property var radios
    property SatelliteListState screenState
    signal open(var route)

    readonly property color secondary: Theme.secondaryText
    readonly property color green: Theme.success
    readonly property bool expanded: screenState !== null && screenState.expanded.indexOf(norad) >= 0  // qmllint disable type

    // A text with a symbol that opens one of the satellite's screens.
    component LinkButton: AbstractButton {
        id: link
        property string symbol
        property int kind
        implicitWidth: implicitContentWidth + 8
        implicitHeight: implicitContentHeight + 4
        padding: 2
        leftPadding: 4
        rightPadding: 4
        focusPolicy: Qt.StrongFocus
        onClicked: card.open(Routes.satellite(link.kind, card.norad))
        background: FocusFrame { control: link; radius: 6 }
        contentItem: Row {
            spacing: 4
            Icon { symbol: link.symbol; size: 16; color: Theme.accentText }
            Label { text: link.text; textFormat: Text.PlainText; color: Theme.accentText; font.pixelSize: 15 }
        }
    }

    width: ListView.view ? ListView.view.width : 360
    implicitHeight: frame.height + 10

    Rectangle {
        id: frame
        x: 12
        y: 5
        width: card.width - 24
        height: body.implicitHeight + 28
        radius: Theme.radius
        color: card.categorised ? Qt.tint(Theme.card, Qt.rgba(Theme.accentColor.r, Theme.accentColor.g,
                                                              Theme.accentColor.b, 0.08))
                                : Theme.card
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1.5
            border.color: card.inPass ? Theme.accentColor : "transparent"
        }

        ColumnLayout {
            id: body
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                // The name opens the satellite's details, by pointer or by keyboard.
                AbstractButton {
                    id: nameArea
                    objectName: "nameArea"
                    Layout.fillWidth: true
                    implicitHeight: implicitContentHeight
                    focusPolicy: Qt.StrongFocus
                    onClicked: card.open(Routes.satellite(Route.SatelliteDetail, card.norad))
                    background: FocusFrame { control: nameArea; radius: 6 }
                    contentItem: ColumnLayout {
                        spacing: 2
                        RowLayout {
                            spacing: 6
                            Layout.maximumWidth: nameArea.availableWidth
                            Label {
                                text: card.name
                                textFormat: Text.PlainText
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                color: Theme.text
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                Layout.maximumWidth: nameArea.availableWidth - 48
                            }
                            ListChip {
                                text: card.isAmateur ? "业余" : "目录"
                                tint: card.isAmateur ? Theme.blueText : card.secondary
                                horizontalPadding: 6
                                verticalPadding: 2
                            }
                        }
                        Label { text: card.noradText; textFormat: Text.PlainText; font.pixelSize: 11; color: card.secondary }
                    }
                }
                RowLayout {
                    spacing: 12
                    Layout.alignment: Qt.AlignTop
                    Label {
                        visible: card.hasPass
                        text: card.elevationText
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    ToolButton {
                        objectName: "reminderButton"
                        icon.source: card.reminderEnabled ? "qrc:/qt-project.org/imports/Velkor/icons/bell-fill.svg" : "qrc:/qt-project.org/imports/Velkor/icons/bell.svg"
                        icon.color: card.reminderEnabled ? Theme.accentColor : card.secondary
                        onClicked: CategoryManager.toggleReminder(card.norad)
                    }
                    ToolButton {
                        objectName: "expandButton"
                        icon.source: card.expanded ? "qrc:/qt-project.org/imports/Velkor/icons/chevron-up.svg" : "qrc:/qt-project.org/imports/Velkor/icons/chevron-down.svg"
                        icon.color: card.secondary
                        onClicked: if (card.screenState) card.screenState.toggleExpanded(card.norad)
                    }
                }
            }

            ListChip {
                visible: card.amsatStatus !== ""
                text: card.amsatStatus
                tint: card.amsatHeard ? card.green : card.secondary
            }

            Row {
                visible: card.modeChips.length > 0 || card.categorised
                spacing: 6
                Repeater {
                    model: card.modeChips
                    ListChip { required property string modelData; text: modelData }
                }
                Repeater {
                    model: card.categoryChips
                    ListChip { required property string modelData; text: modelData; tint: Theme.accentText }
                }
                ListChip {
                    visible: card.categoryOverflow !== ""
                    text: card.categoryOverflow
                    tint: Theme.accentText
                }
            }

            Rectangle {
                id: countChip
                visible: card.radioCount > 0
                readonly property color tint: card.activeRadioCount > 0 ? Theme.accentText : card.secondary
                implicitWidth: countRow.implicitWidth + 16
                implicitHeight: countRow.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
                Row {
                    id: countRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        symbol: "antenna.radiowaves.left.and.right"
                        size: 12
                        color: countChip.tint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        objectName: "radioCount"
                        text: "转发器 " + card.activeRadioCount + "/" + card.radioCount
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: countChip.tint
                    }
                }
            }

            ColumnLayout {
                visible: card.expanded
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    visible: card.radioCount > 0
                    Layout.fillWidth: true
                    implicitHeight: radioList.implicitHeight + 20
                    radius: 9
                    color: Theme.fill
                    ColumnLayout {
                        id: radioList
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 6
                        Repeater {
                            model: card.expanded ? card.radios : []
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                ColumnLayout {
                                    spacing: 2
                                    Layout.fillWidth: true
                                    Label { text: modelData.title; textFormat: Text.PlainText; font.pixelSize: 12; font.weight: Font.Medium; color: Theme.text }
                                    Label {
                                        text: modelData.frequencyText
                                        textFormat: Text.PlainText
                                        font.pixelSize: 11
                                        color: card.secondary
                                    }
                                }
                                Label {
                                    Layout.alignment: Qt.AlignTop
                                    text: modelData.status
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    color: modelData.isActive ? card.green : card.secondary
                                }
                            }
                        }
                    }
                }
                Row {
                    spacing: 16
                    LinkButton { objectName: "detailLink"; text: "详情"; symbol: "info.circle"; kind: Route.SatelliteDetail }
                    LinkButton { objectName: "radarLink"; text: "雷达"; symbol: "dot.scope"; kind: Route.SatelliteRadar }
                    LinkButton { objectName: "mapLink"; text: "地图"; symbol: "map"; kind: Route.SatelliteMap }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                ListBadge {
                    objectName: "timeBadge"
                    title: !card.hasPass ? "无过境窗口" : (card.inPass ? "出境" : "AOS")
                    value: !card.hasPass ? "48 小时内不可见" : (card.inPass ? card.losText : card.aosText)
                }
                Item { Layout.fillWidth: true; visible: card.inPass }
                ListBadge {
                    objectName: "remainingBadge"
                    visible: card.hasPass && card.inPass
                    title: "剩余"
                    value: visible && card.screenState ? SatelliteFormat.remainingText(card.losMs, card.screenState.nowMs) : ""  // qmllint disable type
                }
            }
        }
    }
}
