import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// The FT8 operating screen: station, message, transmit and receive in 15-second slots,
// automatic reply and CQ, and the decode list with logging to the QSO log.
ScrollPage {
    id: page
    title: "FT8"
    readonly property color secondary: Qt.rgba(Material.foreground.r, Material.foreground.g, Material.foreground.b, 0.65)

    Ft8MainModel { id: ft8 }

    // Covered by another screen or popped: nothing may stay queued or keyed.
    StackView.onDeactivating: ft8.leave()
    StackView.onActivated: ft8.appear()

    GroupedSection {
        header: "台站"
        ListRow { objectName: "callsignRow"; text: "呼号"; value: Ft8Store.normalizedCallsign === "" ? "未设置" : Ft8Store.normalizedCallsign }
        ListRow { objectName: "gridRow"; text: "网格"; value: Ft8Store.gridText === "" ? "未设置" : Ft8Store.gridText }
        ListRow { objectName: "bandRow"; text: "频段"; value: Ft8Store.bandText }
        ListRow {
            objectName: "settingsRow"
            text: "FT8 设置"
            iconName: "gearshape"
            navigates: true
            onClicked: page.push(Routes.plain(Route.Ft8Settings))
        }
    }

    GroupedSection {
        header: "消息"
        ColumnLayout {
            width: parent.width
            spacing: 4
            TextField {
                objectName: "messageField"
                Layout.fillWidth: true
                Layout.margins: 8
                placeholderText: "如 CQ BH4XYZ OM44"
                placeholderTextColor: Theme.secondaryText
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                text: ft8.message
                onTextEdited: ft8.message = text
            }
            Button {
                objectName: "generateCqButton"
                Layout.leftMargin: 8
                text: "生成 CQ"
                flat: true
                enabled: Ft8Store.callsign.trim() !== ""
                onClicked: ft8.generateCq()
            }
            Label {
                objectName: "statusText"
                Layout.fillWidth: true
                Layout.margins: 8
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: page.secondary
                text: ft8.status
                textFormat: Text.PlainText
            }
        }
    }

    GroupedSection {
        header: "发射 / 接收"
        SwitchRow {
            objectName: "autoReplyRow"
            text: "自动应答（听到呼叫本台时）"
            checked: ft8.autoReply
            onToggled: (on) => { ft8.autoReply = on }
        }
        SwitchRow {
            objectName: "autoCqRow"
            text: "自动 CQ（每 30 秒主叫）"
            checked: ft8.autoCq
            onToggled: (on) => { ft8.autoCq = on; checked = Qt.binding(function () { return ft8.autoCq }) }
        }
        ListRow {
            objectName: "transmitRow"
            readonly property bool busy: ft8.isPlaying || ft8.transmitPending
            text: busy ? "停止发射" : "发射（15 秒）"
            iconName: "antenna.radiowaves.left.and.right"
            enabled: busy || ft8.message.trim() !== ""
            onClicked: ft8.transmitPressed()
        }
        ListRow {
            objectName: "receiveRow"
            text: ft8.isRecording || ft8.receivePending ? "正在接收…" : "接收（录音 15 秒）"
            iconName: "waveform"
            enabled: !(ft8.isRecording || ft8.receivePending)
            onClicked: ft8.receivePressed()
        }
    }

    GroupedSection {
        header: "解码结果"
        Label {
            objectName: "noDecodesText"
            visible: Ft8Log.count === 0
            width: parent.width
            padding: 16
            color: page.secondary
            text: "还没有解码结果"
        }
        Repeater {
            model: Ft8Log
            delegate: Item {
                id: decodeRow
                required property int index
                required property string message
                required property string detail
                width: parent ? parent.width : 0
                implicitHeight: column.implicitHeight + 16
                ColumnLayout {
                    id: column
                    x: 16
                    y: 8
                    width: parent.width - 32
                    spacing: 3
                    Label { text: decodeRow.message; textFormat: Text.PlainText; font.family: "monospace"; Layout.fillWidth: true; wrapMode: Text.WrapAnywhere }
                    Label { text: decodeRow.detail; textFormat: Text.PlainText; font.pixelSize: 11; color: page.secondary }
                    Button {
                        objectName: "logDecodeButton" + decodeRow.index
                        text: "记入 QSO 日志"
                        flat: true
                        font.pixelSize: 12
                        padding: 0
                        onClicked: sheet.show(ft8.makeQso(decodeRow.message))
                    }
                }
            }
        }
    }

    QsoEditSheet { id: sheet; objectName: "qsoSheet" }
}
