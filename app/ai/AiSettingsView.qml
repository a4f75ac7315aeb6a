import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// The assistant's settings: provider, protocol, base URL and model; the API key (kept in
// the system keyring, never shown again); generation limits; the system prompt; which tools
// the model may see; history. Every change is stored at once.
ScrollPage {
    id: page
    title: "AI 设置"
    property string keyDraft: ""
    property bool showKey: false
    property string promptDraft: ""
    readonly property var toolRows: AiChat.toolRows()
    readonly property var presetRows: AiSettings.presetRows()
    readonly property var protocolRows: AiSettings.protocolRows()
    function indexOf(rows, name) {
        return rows.findIndex(r => r.name === name)
    }

    function dismiss() {
        if (page.StackView.view)
            page.StackView.view.path.removeLast()  // qmllint disable type
    }
    // Spaces and tabs only: a line break counts as content here.
    function blankDraft(text) {
        return text.replace(/^[ \t]+|[ \t]+$/g, "") === ""
    }

    GroupedSection {
        header: "服务商"
        footer: "默认 DeepSeek（国内可直连）。Base URL 可填代理或内网地址；App 只允许 https（http 仅限私有网段）。"
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label { text: "服务商"; Layout.fillWidth: true }
                ComboBox {
                    objectName: "presetPicker"
                    implicitContentWidthPolicy: ComboBox.WidestText
                    model: page.presetRows
                    textRole: "label"
                    valueRole: "name"
                    currentIndex: page.indexOf(page.presetRows, AiSettings.preset)
                    onActivated: AiSettings.applyPreset(currentValue)
                }
            }
        }
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label { text: "协议"; Layout.fillWidth: true }
                ComboBox {
                    objectName: "protocolPicker"
                    implicitContentWidthPolicy: ComboBox.WidestText
                    model: page.protocolRows
                    textRole: "label"
                    valueRole: "name"
                    currentIndex: page.indexOf(page.protocolRows, AiSettings.protocolName)
                    onActivated: AiSettings.protocolName = currentValue
                }
            }
        }
        LabeledField {
            name: "baseUrlField"
            x: 16
            width: parent.width - 32
            label: "Base URL"
            text: AiSettings.baseUrl
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            onTextEdited: AiSettings.baseUrl = text
        }
        LabeledField {
            name: "modelField"
            x: 16
            width: parent.width - 32
            label: "模型"
            text: AiSettings.model
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            onTextEdited: AiSettings.model = text
        }
        ListRow {
            objectName: "suggestedModels"
            visible: AiSettings.presetModels.length > 0
            height: visible ? implicitHeight : 0
            text: "选择建议模型"
            iconName: "list.bullet"
            onClicked: modelMenu.popup()
            FramedMenu {
                id: modelMenu
                Repeater {
                    model: AiSettings.presetModels
                    MenuItem {
                        required property string modelData
                        text: modelData
                        onTriggered: AiSettings.model = modelData
                    }
                }
            }
        }
    }

    GroupedSection {
        header: "API Key"
        footer: AiSettings.hasApiKey ? "已保存在系统钥匙串（不会同步到其他设备，也不写入任何文件）。"
                                     : "Key 只在本机加密保存，不写入日志。"
        RowLayout {
            x: 16
            width: parent.width - 24
            TextField {
                objectName: "keyField"
                Layout.fillWidth: true
                placeholderText: "API Key"
                placeholderTextColor: Theme.secondaryText
                echoMode: page.showKey ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                text: page.keyDraft
                onTextEdited: page.keyDraft = text
            }
            ToolButton {
                objectName: "showKeyButton"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/" + (page.showKey ? "eye-slash" : "eye") + ".svg"
                icon.color: Theme.accentColor
                onClicked: page.showKey = !page.showKey
            }
        }
        ListRow {
            objectName: "saveKeyButton"
            text: "保存 Key"
            enabled: !page.blankDraft(page.keyDraft) && !AiSettings.keyBusy
            onClicked: {
                AiSettings.saveApiKey(page.keyDraft)
                page.keyDraft = ""
            }
        }
        ListRow {
            objectName: "clearKeyButton"
            visible: AiSettings.hasApiKey
            height: visible ? implicitHeight : 0
            text: "清除 Key"
            destructive: true
            enabled: !AiSettings.keyBusy
            onClicked: AiSettings.clearApiKey()
        }
        Label {
            objectName: "keyMessage"
            visible: AiSettings.keyMessage !== ""
            x: 16
            width: parent.width - 32
            bottomPadding: 10
            text: AiSettings.keyMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: AiSettings.keyMessage.indexOf("钥匙串") >= 0 ? Theme.destructive : Theme.text
        }
    }

    GroupedSection {
        header: "生成参数"
        Column {
            x: 16
            width: parent.width - 32
            topPadding: 10
            RowLayout {
                width: parent.width
                Label { text: "温度"; Layout.fillWidth: true }
                Label {
                    objectName: "temperatureValue"
                    text: AiSettings.temperature.toFixed(2)
                    textFormat: Text.PlainText
                    opacity: 0.6
                }
            }
            Slider {
                objectName: "temperatureSlider"
                width: parent.width
                from: 0
                to: 2
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                value: AiSettings.temperature
                onMoved: AiSettings.temperature = Math.round(value * 10) / 10
            }
        }
        CwStepperRow {
            objectName: "maxTokens"
            format: "最大输出 %1 tokens"
            value: AiSettings.maxOutputTokens
            from: 256
            to: 8192
            step: 256
            onMoved: (v) => AiSettings.maxOutputTokens = v
        }
        CwStepperRow {
            objectName: "maxRounds"
            format: "工具往返上限 %1 次"
            value: AiSettings.maxToolRounds
            from: 1
            to: 8
            onMoved: (v) => AiSettings.maxToolRounds = v
        }
    }

    GroupedSection {
        footer: "留空使用内置提示词（已写明可调用的工具与「不要编造数据」的要求）。"
        ListRow {
            objectName: "promptRow"
            text: "系统提示词"
            value: AiSettings.systemPrompt === "" ? "默认" : "自定义"
            navigates: true
            onClicked: {
                page.promptDraft = AiSettings.systemPrompt
                promptEditor.open()
            }
        }
    }

    GroupedSection {
        header: "工具"
        footer: "关掉的工具不会出现在请求里，模型完全看不到，也就不会调用。"
        Repeater {
            model: page.toolRows
            SwitchRow {
                required property var modelData
                objectName: "tool_" + modelData.name
                text: modelData.title + "\n" + modelData.name + (modelData.risk === "SIDE_EFFECT" ? " · 会改本地状态" : "")
                checked: AiSettings.disabledTools.indexOf(modelData.name) < 0
                onToggled: (on) => AiSettings.setToolEnabled(modelData.name, on)
            }
        }
        SwitchRow {
            objectName: "confirmRow"
            text: "副作用工具执行前确认"
            checked: AiSettings.confirmSideEffects
            onToggled: (on) => AiSettings.confirmSideEffects = on
        }
    }

    GroupedSection {
        header: "历史"
        SwitchRow {
            objectName: "saveHistoryRow"
            text: "保存对话历史"
            checked: AiSettings.saveHistory
            onToggled: (on) => AiSettings.saveHistory = on
        }
        ListRow {
            objectName: "clearAllButton"
            text: "清除所有对话"
            destructive: true
            onClicked: clearAllDialog.open()
        }
    }

    Dialog {
        id: promptEditor
        objectName: "promptEditor"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: Math.min(520, page.width - 32)
        height: Math.min(420, page.height - 64)
        modal: true
        title: "系统提示词"
        ScrollView {
            anchors.fill: parent
            TextArea {
                objectName: "promptText"
                text: page.promptDraft
                wrapMode: TextEdit.Wrap
                padding: 8
                onTextChanged: page.promptDraft = text
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "恢复默认"
                flat: true
                onClicked: page.promptDraft = ""
            }
            Button {
                objectName: "promptCancel"
                text: "取消"
                flat: true
                onClicked: promptEditor.close()
            }
            Button {
                objectName: "promptSave"
                text: "保存"
                flat: true
                onClicked: {
                    AiSettings.systemPrompt = page.promptDraft
                    promptEditor.close()
                }
            }
        }
    }

    Dialog {
        id: clearAllDialog
        objectName: "clearAllDialog"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: 300
        modal: true
        title: "清除所有对话？"
        Label {
            width: clearAllDialog.availableWidth
            text: "只删除本机的对话记录，不影响服务商侧的数据。"
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmClearAll"
                text: "清除"
                flat: true
                Material.foreground: Theme.destructive
                onClicked: {
                    AiHistory.deleteAll()
                    AiChat.newSession()
                    clearAllDialog.close()
                }
            }
            Button {
                text: "取消"
                flat: true
                onClicked: clearAllDialog.close()
            }
        }
    }
}
