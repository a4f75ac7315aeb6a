import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The FT8 station: callsign, grid and band, stored on every change; the callsign in upper
// case and the grid in its standard case as they are typed.
ScrollPage {
    id: page
    title: "FT8 设置"

    GroupedSection {
        header: "台站"
        ColumnLayout {
            width: parent.width
            LabeledField {
                name: "callsignField"
                Layout.fillWidth: true
                Layout.margins: 8
                label: "呼号"
                normalize: "callsign"
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                text: StationText.callsign(Ft8Store.callsign)
                onTextEdited: Ft8Store.callsign = text
            }
            LabeledField {
                name: "gridField"
                Layout.fillWidth: true
                Layout.margins: 8
                label: "网格（如 OM44）"
                normalize: "locator"
                inputMethodHints: Qt.ImhNoPredictiveText
                text: StationText.locator(Ft8Store.grid)
                onTextEdited: Ft8Store.grid = text
            }
        }
    }
    GroupedSection {
        header: "频段"
        ComboBox {
            objectName: "bandPicker"
            x: 8
            width: parent.width - 16
            model: Ft8Store.bands
            textRole: "label"
            valueRole: "id"
            currentIndex: count > 0 ? indexOfValue(Ft8Store.band) : -1
            onActivated: Ft8Store.band = currentValue
        }
    }
    GroupedSection {
        footer: "FT8 收发在 15 秒时隙中进行：接收从时隙边界录到下一个边界，发射在时隙开始后 0.5 秒起播。自动应答按标准流程回复并把完成的通联记入 QSO 日志；也可以手动编写消息、把解码结果手动记入日志。"
    }
}
