import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The APRS settings form. It edits a draft copied from the store when the screen opens and
// hands the whole draft to the store on "保存" and also when the screen is left by going
// back (Esc, Alt+Left, the back button), as the FT8 settings keep what is typed. Values are
// stored as typed: the store judges them when it connects and sends.
ScrollPage {
    id: page
    objectName: "aprsSettings"
    title: "APRS 设置"

    property var draft: ({})
    property bool edited: false

    function commit() {
        if (!edited) return
        edited = false
        AprsStore.setConfigMap(draft)
    }
    StackView.onDeactivating: commit()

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

    component FormField: LabeledField {
        width: parent ? parent.width - 32 : 0
        x: 16
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: page.edited = true
    }

    GroupedSection {
        header: "台站"
        footer: AprsStore.secretNotice
        FormField {
            id: callsignField
            name: "callsignField"
            label: "呼号（必填）"
            normalize: "callsign"
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            onTextEdited: page.draft.callsign = text
        }
        FormField {
            id: ssidField
            name: "ssidField"
            label: "SSID（可空）"
            onTextEdited: page.draft.ssid = text
        }
        FormField {
            id: passcodeField
            name: "passcodeField"
            label: "passcode（留空 = 只读）"
            echoMode: TextInput.Password
            onTextEdited: page.draft.passcode = text
        }
    }

    GroupedSection {
        header: "服务器"
        FormField {
            id: serverField
            name: "serverField"
            label: "主机"
            onTextEdited: page.draft.server = text
        }
        FormField {
            id: portField
            name: "portField"
            label: "端口"
            inputMethodHints: Qt.ImhDigitsOnly
            // Stored as typed; the store refuses a port that is not one when it connects.
            onTextEdited: page.draft.port = text
        }
        FormField {
            id: filterField
            name: "filterField"
            label: "过滤条件（可选）"
            onTextEdited: page.draft.filter = text
        }
    }

    GroupedSection {
        header: "发射"
        SwitchRow {
            id: transmitSwitch
            objectName: "transmitRow"
            text: "允许发射（需要有效 passcode）"
            onToggled: (on) => { page.draft.enableTransmit = on; page.edited = true }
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
                onValueModified: { page.draft.transmitInterval = value; page.edited = true }
            }
        }
        SwitchRow {
            id: compressionSwitch
            objectName: "compressionRow"
            text: "压缩位置格式"
            onToggled: (on) => { page.draft.useCompression = on; page.edited = true }
        }
        FormField {
            id: commentField
            name: "commentField"
            label: "位置注释"
            onTextEdited: page.draft.comment = text
        }
    }

    GroupedSection {
        footer: "首次连接 APRS-IS 前必须确认：你持有有效业余无线电执照，并对注入的报文负责。"
        SwitchRow {
            id: licenseSwitch
            objectName: "licenseRow"
            text: "已确认持照与责任声明"
            onToggled: (on) => { page.draft.licenseConfirmed = on; page.edited = true }
        }
    }

    GroupedSection {
        ListRow {
            objectName: "saveButton"
            text: "保存"
            onClicked: {
                page.edited = true
                page.commit()
                if (page.StackView.view) page.StackView.view.path.removeLast()  // qmllint disable type
            }
        }
    }
}
