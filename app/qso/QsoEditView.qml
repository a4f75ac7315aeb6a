import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The form of one QSO: edits a copy of `entry` (a map from QsoStore); only 保存 and 删除
// change the log. `closed` asks the sheet holding the form to close; a save that failed
// keeps the form open and says why in it.
ScrollPage {
    id: form
    property var entry: ({})
    property var draft: Object.assign({}, entry)
    property string saveError: ""
    signal closed()
    title: (draft.callsign || "") === "" ? "新增 QSO" : "编辑 QSO"

    function set(key, value) {
        var d = Object.assign({}, draft)
        d[key] = value
        if (key === "bandName") {
            for (var i = 0; i < Ft8Store.bands.length; ++i)
                if (Ft8Store.bands[i].id === value) d.freqHz = Ft8Store.bands[i].freqHz
        }
        draft = d
    }

    // A labelled text field for one key of the draft.
    component Field: LabeledField {
        id: field
        property string key
        Layout.fillWidth: true
        Layout.margins: 8
        text: form.draft[field.key] !== undefined ? String(form.draft[field.key]) : ""
        onTextEdited: form.set(field.key, text)
    }

    ToolButton {
        objectName: "cancelButton"
        text: "取消"
        onClicked: form.closed()
    }

    GroupedSection {
        header: "对方"
        ColumnLayout {
            width: parent.width
            Field { name: "callsignField"; key: "callsign"; label: "呼号"; normalize: "callsign"; inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText }
            Field { name: "gridField"; key: "grid"; label: "网格（可选）"; normalize: "locator" }
        }
    }
    GroupedSection {
        header: "报告"
        ColumnLayout {
            width: parent.width
            Field { name: "reportSentField"; key: "reportSent"; label: "发送（RST）" }
            Field { name: "reportReceivedField"; key: "reportReceived"; label: "接收（RST）" }
        }
    }
    GroupedSection {
        header: "频段"
        ColumnLayout {
            width: parent.width
            ComboBox {
                objectName: "bandPicker"
                Layout.fillWidth: true
                Layout.margins: 8
                model: Ft8Store.bands
                textRole: "id"
                valueRole: "id"
                currentIndex: count > 0 ? indexOfValue(form.draft.bandName) : -1
                onActivated: form.set("bandName", currentValue)
            }
            LabeledField {
                name: "freqField"
                Layout.fillWidth: true
                Layout.margins: 8
                label: "频率（Hz）"
                inputMethodHints: Qt.ImhDigitsOnly
                text: form.draft.freqHz !== undefined ? String(form.draft.freqHz) : ""
                // Text that is not a whole number leaves the frequency as it was.
                onTextEdited: if (/^\d+$/.test(text.trim())) form.set("freqHz", parseInt(text.trim(), 10))
            }
            Field { name: "modeField"; key: "mode"; label: "模式" }
        }
    }
    GroupedSection {
        header: "时间"
        footer: "本地时间；导出时换算为 UTC。"
        LabeledField {
            name: "timeField"
            x: 8
            width: parent.width - 16
            label: "QSO 时间"
            placeholderText: "yyyy-MM-dd HH:mm"
            text: form.draft.qsoTime.toLocaleString(Qt.locale(), "yyyy-MM-dd HH:mm")
            // Only a complete date and time replaces the stored one.
            onTextEdited: {
                var m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})$/.exec(text.trim())
                if (m) form.set("qsoTime", new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5]))
            }
        }
    }
    GroupedSection {
        header: "本台"
        ColumnLayout {
            width: parent.width
            Field { name: "operatorField"; key: "operatorCallsign"; label: "操作员呼号"; normalize: "callsign" }
            Field { name: "myGridField"; key: "myGrid"; label: "本台网格"; normalize: "locator" }
            Field { name: "commentField"; key: "comment"; label: "备注" }
        }
    }
    GroupedSection {
        SwitchRow {
            objectName: "completeRow"
            text: "通联完成"
            checked: form.draft.isComplete === true
            onToggled: (on) => form.set("isComplete", on)
        }
    }
    GroupedSection {
        ListRow {
            objectName: "saveRow"
            text: "保存"
            enabled: (form.draft.callsign || "").replace(/^[ \t]+|[ \t]+$/g, "") !== ""
            onClicked: {
                if (QsoStore.save(form.draft)) form.closed()
                else form.saveError = QsoStore.saveError
            }
        }
        Label {
            objectName: "saveErrorText"
            visible: form.saveError !== ""
            width: parent.width
            padding: 16
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.destructive
            text: form.saveError
        }
        ListRow {
            objectName: "deleteRow"
            text: "删除"
            destructive: true
            onClicked: {
                QsoStore.deleteId(form.draft.id)
                form.closed()
            }
        }
    }
}
