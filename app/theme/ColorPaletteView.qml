import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Appearance and accent of the whole app; every choice takes effect and is kept at once.
ScrollPage {
    id: page
    title: "主题配色"

    GroupedSection {
        header: "外观"
        footer: "「跟随系统」时深浅色由系统的显示设置决定；选浅色/深色则覆盖系统设置。"
        RowLayout {
            width: parent.width
            spacing: 0
            Repeater {
                model: Theme.appearances
                Button {
                    id: segment
                    required property var modelData
                    objectName: "appearance_" + modelData.value
                    text: modelData.name
                    checkable: true
                    checked: Theme.appearance === modelData.value
                    Layout.fillWidth: true
                    onClicked: Theme.appearance = modelData.value
                    contentItem: Label {
                        text: segment.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        color: segment.checked ? Theme.onAccent : Theme.accentText
                    }
                    background: Rectangle {
                        implicitHeight: 36
                        radius: 8
                        color: segment.checked ? Theme.accentColor : "transparent"
                        border.width: segment.visualFocus ? 2 : 0
                        border.color: Theme.text
                    }
                }
            }
        }
    }
    GroupedSection {
        header: "主题色"
        footer: "主题色会应用到按钮、链接、选中态与分类高亮。桌面系统没有统一的动态系统色，所以 Velkor 使用这组固定配色。"
        Item {
            width: parent.width
            implicitHeight: grid.implicitHeight + 12
            Grid {
                id: grid
                readonly property int cell: 68
                y: 6
                x: 8
                width: parent.width - 16
                columns: Math.max(1, Math.floor((width + 12) / (cell + 12)))
                columnSpacing: 12
                rowSpacing: 16
                Repeater {
                    model: Theme.accents
                    AbstractButton {
                        id: cell
                        required property var modelData
                        readonly property bool chosen: Theme.accent === modelData.value
                        objectName: "accent_" + modelData.value
                        width: (grid.width - (grid.columns - 1) * grid.columnSpacing) / grid.columns
                        implicitHeight: implicitContentHeight
                        Accessible.name: modelData.name
                        focusPolicy: Qt.StrongFocus
                        background: FocusFrame { control: cell; radius: 8 }
                        onClicked: Theme.accent = modelData.value
                        contentItem: ColumnLayout {
                            spacing: 6
                            Rectangle {
                                Layout.alignment: Qt.AlignHCenter
                                width: 34
                                height: 34
                                radius: 17
                                color: cell.modelData.color
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    radius: width / 2
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Qt.rgba(cell.modelData.onColor.r, cell.modelData.onColor.g,
                                                          cell.modelData.onColor.b, 0.85)
                                    opacity: cell.chosen ? 1 : 0
                                }
                                Icon {
                                    anchors.centerIn: parent
                                    symbol: "checkmark"
                                    size: 13
                                    color: cell.modelData.onColor
                                    opacity: cell.chosen ? 1 : 0
                                }
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: cell.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: cell.chosen ? Theme.accentText : Theme.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
    GroupedSection {
        RowLayout {
            width: parent.width
            spacing: 10
            Item { implicitWidth: 6 }
            Icon { objectName: "sampleDot"; symbol: "circle.fill"; size: 16; color: Theme.accentColor }
            Label {
                text: "示例：导航返回箭头、开关、链接都会跟随主题色"
                font.pixelSize: 13
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                topPadding: 14
                bottomPadding: 14
            }
        }
    }
}
