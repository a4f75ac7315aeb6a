import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// First-run consent: the policy and precise location are required, public APRS position
// is optional. The screen stores nothing itself; `agree` hands the APRS choice on.
Rectangle {
    id: root
    signal agree(bool aprsPublic)
    property bool declined: false
    color: Theme.background

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 44
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        // A control reached with Tab is scrolled into view.
        function reveal(item) {
            if (!item || !column.contains(column.mapFromItem(item, 0, 0)))
                return
            const top = item.mapToItem(column, 0, 0).y + column.y
            if (top < contentY)
                contentY = Math.max(0, top - 22)
            else if (top + item.height > contentY + height)
                contentY = Math.min(contentHeight - height, top + item.height - height + 22)
        }
        Connections {
            target: root.Window.window
            function onActiveFocusItemChanged() { flick.reveal(root.Window.activeFocusItem) }
        }

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 44, Theme.contentMaxWidth - 44)
            x: (flick.width - width) / 2
            y: 22
            spacing: 16

            Label {
                text: "隐私政策与个人信息保护"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "Velkor 需要处理位置、麦克风和音频等信息才能提供分区定位、地图、卫星、APRS、FT8 与 SSTV 等功能。请先阅读并同意下面的说明；不同意时我们不会收集任何个人信息。"
                font.pixelSize: 15
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: [
                    { title: "精确位置（敏感个人信息）", text: "用于计算 CQ/ITU 分区与 Maidenhead 网格、显示地图、查询天气，以及在 APRS 中上报位置。精确位置属于敏感个人信息，需要你单独同意。你也可以在系统设置中随时关闭定位权限。" },
                    { title: "APRS 位置公开（可选）", text: "开启 APRS 上报后，你的呼号、精确位置和消息会发布到 APRS-IS 及关联网站，可能被任何人看到。该功能默认关闭；不勾选不影响接收和其他功能。" },
                    { title: "AI 助手（可选）", text: AppInfo.aiConsentText }
                ]
                ColumnLayout {
                    required property var modelData
                    spacing: 4
                    Layout.fillWidth: true
                    Label { text: modelData.title; textFormat: Text.PlainText; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.text }
                    Label {
                        text: modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.secondaryText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            Rectangle { height: 1; color: Theme.separator; Layout.fillWidth: true }
            SwitchRow { id: policySwitch; objectName: "policyRow"; text: "我已阅读并同意《隐私政策》"; Layout.fillWidth: true }
            SwitchRow { id: locationSwitch; objectName: "locationRow"; text: "我同意处理我的精确位置信息（敏感个人信息）"; Layout.fillWidth: true }
            SwitchRow { id: aprsSwitch; objectName: "aprsRow"; text: "我同意在开启 APRS 上报时公开我的位置（可选）"; Layout.fillWidth: true }
            Button {
                objectName: "showPolicyButton"
                text: "查看完整隐私政策"
                flat: true
                font.pixelSize: 15
                Material.foreground: Theme.accentText
                onClicked: policySheet.open()
            }
            AccentButton {
                objectName: "agreeButton"
                text: "同意并继续"
                font.pixelSize: 15
                enabled: policySwitch.checked && locationSwitch.checked
                Layout.fillWidth: true
                onClicked: root.agree(aprsSwitch.checked)
            }
            Button {
                objectName: "declineButton"
                text: "不同意"
                flat: true
                font.pixelSize: 15
                Material.foreground: Theme.accentText
                onClicked: root.declined = true
            }
            Label {
                objectName: "declineText"
                visible: root.declined
                text: "不同意将无法使用需要位置与音频的功能。你可以直接关闭 Velkor，我们不会在同意前收集任何个人信息。"
                font.pixelSize: 13
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "你可以随时在系统设置中关闭定位/麦克风权限，也可以在「设置 → 关于 → 隐私政策」中查看本政策。若需撤回同意、删除数据或有疑问，请联系 " + AppInfo.contactEmail + "。"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                topPadding: 4
                Layout.fillWidth: true
            }
        }
    }

    Popup {
        id: policySheet
        objectName: "policySheet"
        parent: root
        width: root.width
        height: root.height
        modal: true
        focus: true
        padding: 0
        Page {
            anchors.fill: parent
            background: Rectangle { color: Theme.background }
            header: Rectangle {
                implicitHeight: 48
                color: Theme.card
                ToolButton {
                    objectName: "closePolicy"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "关闭"
                    Material.foreground: Theme.accentText
                    onClicked: policySheet.close()
                }
            }
            PrivacyPolicyContent { anchors.fill: parent }
        }
    }
}
