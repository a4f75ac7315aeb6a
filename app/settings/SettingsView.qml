import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The settings tab: observation shortcuts, reminders, theme, privacy, data sources, about.
ScrollPage {
    id: page
    title: "设置"
    required property var model
    property bool showRevokeConfirm: false

    // Re-plan the reminders once per real change of either setting.
    property bool lastEnabled
    property int lastLead
    function reminderSettingChanged() {
        if (ReminderSettings.enabled === lastEnabled && ReminderSettings.leadMinutes === lastLead)  // qmllint disable type
            return
        lastEnabled = ReminderSettings.enabled
        lastLead = ReminderSettings.leadMinutes
        if (model)
            model.refreshScheduledReminders()
    }
    Component.onCompleted: {
        lastEnabled = ReminderSettings.enabled
        lastLead = ReminderSettings.leadMinutes  // qmllint disable type
        ReminderSettings.enabledChanged.connect(reminderSettingChanged)
        ReminderSettings.leadMinutesChanged.connect(reminderSettingChanged)
    }
    Component.onDestruction: {
        ReminderSettings.enabledChanged.disconnect(reminderSettingChanged)
        ReminderSettings.leadMinutesChanged.disconnect(reminderSettingChanged)
    }

    GroupedSection {
        header: "观测"
        ListRow {
            text: "定位详情"; iconName: "location"; navigates: true
            onClicked: page.push(Routes.plain(Route.LocationDetail))
        }
        ListRow {
            text: "过境提醒"; value: "本地通知"; navigates: true
            onClicked: page.push(Routes.plain(Route.ReminderList))
        }
    }
    GroupedSection {
        header: "过境提醒"
        SwitchRow {
            objectName: "reminderEnabled"
            text: "启用过境提醒"
            checked: ReminderSettings.enabled
            onToggled: (on) => ReminderSettings.enabled = on
        }
        Label {
            objectName: "reminderServiceNotice"
            visible: text !== ""
            width: parent.width
            padding: 16
            topPadding: 0
            text: ReminderSettings.serviceNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.warning
        }
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label {
                    text: "提前量"
                    Layout.fillWidth: true
                    enabled: leadBox.enabled
                    color: Theme.text
                    opacity: enabled ? 1 : 0.4
                }
                ComboBox {
                    id: leadBox
                    objectName: "leadPicker"
                    enabled: ReminderSettings.enabled
                    model: [5, 10, 15, 30]
                    displayText: "提前 " + ReminderSettings.leadMinutes + " 分钟"  // qmllint disable type
                    currentIndex: model.indexOf(ReminderSettings.leadMinutes)  // qmllint disable type
                    delegate: ItemDelegate {
                        required property var modelData
                        width: leadBox.width
                        text: "提前 " + modelData + " 分钟"
                    }
                    onActivated: (index) => ReminderSettings.leadMinutes = model[index]
                }
            }
        }
    }
    GroupedSection {
        header: "外观"
        ListRow {
            objectName: "paletteRow"
            text: "主题配色"; iconName: "paintpalette"; navigates: true
            value: Theme.appearanceName + " · " + Theme.accentName
            onClicked: page.push(Routes.plain(Route.ColorPalette))
        }
    }
    GroupedSection {
        header: "隐私"
        ListRow {
            text: "隐私政策"; iconName: "hand.raised"; navigates: true
            onClicked: page.push(Routes.plain(Route.PrivacyPolicy))
        }
        ListRow {
            text: "权限管理"; iconName: "lock.shield"; navigates: true
            onClicked: page.push(Routes.plain(Route.Permissions))
        }
        ListRow {
            objectName: "revokeButton"
            text: "撤回隐私同意"; iconName: "arrow.uturn.backward"; destructive: true
            onClicked: page.showRevokeConfirm = true
        }
    }
    GroupedSection {
        header: "数据源"
        ListRow { text: "TLE 源"; value: AppInfo.tleSourceText; wrapValue: true }
        ListRow { text: "轨道目录"; value: (page.model ? page.model.satelliteCount : 0) + " 颗" }
        ListRow { text: "业余卫星"; value: (page.model ? page.model.amateurSatelliteCount : 0) + " 颗" }
        ListRow { text: "更新于"; value: page.model ? page.model.lastUpdatedText : "" }
        ListRow { text: "转发器（SatNOGS）"; value: page.model ? page.model.transmitterStatusText : ""; wrapValue: true }
        ListRow {
            text: "立即刷新 TLE"; iconName: "arrow.triangle.2.circlepath"
            enabled: page.model ? !page.model.isLoadingSatellites : false
            onClicked: page.model.loadSatellites(true)
        }
        ListRow {
            text: "重新拉取转发器频率"; iconName: "antenna.radiowaves.left.and.right"
            enabled: page.model ? !page.model.isTransmittersLoading : false
            onClicked: page.model.loadTransmitters()
        }
    }
    GroupedSection {
        header: "关于"
        ListRow {
            text: "关于 Velkor"; iconName: "info.circle"; navigates: true
            onClicked: page.push(Routes.plain(Route.About))
        }
        ListRow { text: "内核版本"; value: AppInfo.coreVersion }
    }

    Dialog {
        id: revokeDialog
        objectName: "revokeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 320, 360)
        modal: true
        visible: page.showRevokeConfirm
        title: "撤回隐私同意"
        onClosed: page.showRevokeConfirm = false
        contentItem: Label {
            wrapMode: Text.Wrap
            text: "撤回后需要重新阅读并同意隐私政策才能继续使用需要位置/音频的功能。"
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmRevoke"
                text: "撤回同意"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole  // qmllint disable type
                onClicked: { Consent.revoke(); revokeDialog.close() }
            }
            Button {
                objectName: "cancelRevoke"
                text: "取消"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole  // qmllint disable type
                onClicked: revokeDialog.close()
            }
        }
    }
}
