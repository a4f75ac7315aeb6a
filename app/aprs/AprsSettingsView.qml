import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The APRS settings form. It edits a draft copied from the store when the screen opens;
// only "保存" hands the whole draft to the store, and going back discards it. Values are
// stored as typed: the store judges them when it connects and sends.
ScrollPage {
    id: page
    objectName: "aprsSettings"
    title: "APRS 设置"

    property var draft: ({})

    function load() {
        draft = Object.assign({}, AprsStore.config)
        callsignField.text = draft.callsign
        ssidField.text = draft.ssid
        passcodeField.text = draft.passcode
        serverField.text = draft.server
        // Plain digits ("14580"), or the text typed when it was not a number.
        portField.text = AprsStore.portText
        draft.port = portField.text
        filterField.text = draft.filter
        transmitSwitch.checked = draft.enableTransmit
        intervalBox.value = draft.transmitInterval
        compressionSwitch.checked = draft.useCompression
        commentField.text = draft.comment
        licenseSwitch.checked = draft.licenseConfirmed
    }
    Component.onCompleted: load()

    component FormField: TextField {
        width: parent ? parent.width - 32 : 0
        x: 16
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText
    }

    GroupedSection {
        header: "台站"
        footer: AprsStore.secretNotice
        FormField {
            id: callsignField
            objectName: "callsignField"
            placeholderText: "呼号（必填）"
            placeholderTextColor: Theme.secondaryText
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            onTextEdited: { text = text.toUpperCase(); page.draft.callsign = text }
        }
        FormField {
            id: ssidField
            objectName: "ssidField"
            placeholderText: "SSID（可空）"
            placeholderTextColor: Theme.secondaryText
            onTextEdited: page.draft.ssid = text
        }
        FormField {
            id: passcodeField
            objectName: "passcodeField"
            placeholderText: "passcode（留空 = 只读）"
            placeholderTextColor: Theme.secondaryText
            echoMode: TextInput.Password
            onTextEdited: page.draft.passcode = text
        }
    }

    GroupedSection {
        header: "服务器"
        FormField {
            id: serverField
            objectName: "serverField"
            placeholderText: "主机"
            placeholderTextColor: Theme.secondaryText
            onTextEdited: page.draft.server = text
        }
        FormField {
            id: portField
            objectName: "portField"
            placeholderText: "端口"
            placeholderTextColor: Theme.secondaryText
            inputMethodHints: Qt.ImhDigitsOnly
            // Stored as typed; the store refuses a port that is not one when it connects.
            onTextEdited: page.draft.port = text
        }
        FormField {
            id: filterField
            objectName: "filterField"
            placeholderText: "过滤条件（可选）"
            placeholderTextColor: Theme.secondaryText
            onTextEdited: page.draft.filter = text
        }
    }

    GroupedSection {
        header: "发射"
        SwitchRow {
            id: transmitSwitch
            objectName: "transmitRow"
            text: "允许发射（需要有效 passcode）"
            onToggled: (on) => page.draft.enableTransmit = on
        }
        RowLayout {
            width: parent.width
            height: 48
            Label {
                objectName: "intervalLabel"
                Layout.leftMargin: 16
                Layout.fillWidth: true
                text: "发射间隔 " + intervalBox.value + " 秒"
                textFormat: Text.PlainText
            }
            SpinBox {
                id: intervalBox
                objectName: "intervalBox"
                Layout.rightMargin: 8
                from: 30
                to: 600
                stepSize: 30
                value: 60
                onValueModified: page.draft.transmitInterval = value
            }
        }
        SwitchRow {
            id: compressionSwitch
            objectName: "compressionRow"
            text: "压缩位置格式"
            onToggled: (on) => page.draft.useCompression = on
        }
        FormField {
            id: commentField
            objectName: "commentField"
            placeholderText: "位置注释"
            placeholderTextColor: Theme.secondaryText
            onTextEdited: page.draft.comment = text
        }
    }

    GroupedSection {
        footer: "首次连接 APRS-IS 前必须确认：你持有有效业余无线电执照，并对注入的报文负责。"
        SwitchRow {
            id: licenseSwitch
            objectName: "licenseRow"
            text: "已确认持照与责任声明"
            onToggled: (on) => page.draft.licenseConfirmed = on
        }
    }

    GroupedSection {
        ListRow {
            objectName: "saveButton"
            text: "保存"
            onClicked: {
                AprsStore.setConfigMap(page.draft)
                if (page.StackView.view) page.StackView.view.path.removeLast()  // qmllint disable type
            }
        }
    }
}
