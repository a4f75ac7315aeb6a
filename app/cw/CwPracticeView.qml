import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Free copy practice: generate five groups, listen, type what was heard, compare.
ScrollPage {
    id: page
    title: "自由练习"

    CwPracticeModel { id: practice }

    StackView.onDeactivating: practice.stop()
    Component.onDestruction: practice.stop()

    GroupedSection {
        header: "设置"
        CwStepperRow {
            objectName: "wpmStepper"
            format: "速度 %1 WPM"; from: 5; to: 40; step: 1
            value: CwSettings.wpm
            onMoved: (v) => CwSettings.wpm = v
        }
        CwStepperRow {
            objectName: "toneStepper"
            format: "音调 %1 Hz"; from: 300; to: 1200; step: 25
            value: CwSettings.toneHz
            onMoved: (v) => CwSettings.toneHz = v
        }
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label { text: "字符集"; Layout.fillWidth: true }
                ComboBox {
                    id: charsetBox
                    objectName: "charsetPicker"
                    model: practice.characterSets
                    textRole: "label"
                    valueRole: "tag"
                    Component.onCompleted: currentIndex = indexOfValue(CwSettings.characterSet)
                    onActivated: CwSettings.characterSet = currentValue
                }
            }
        }
    }

    GroupedSection {
        header: "练习文本"
        Item {
            width: parent.width
            implicitHeight: textContent.implicitHeight + 24
            Label {
                objectName: "practiceHint"
                visible: !practice.generated
                anchors.fill: parent
                anchors.margins: 12
                leftPadding: 4
                text: "点「生成练习」开始"
                color: Theme.secondaryText
            }
            TextEdit {
                id: textContent
                objectName: "practiceText"
                visible: practice.generated
                x: 16; y: 12
                width: parent.width - 32
                text: practice.text
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: 20
                color: Theme.text
            }
        }
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                Button {
                    objectName: "generateButton"
                    text: "生成练习"
                    flat: true
                    onClicked: practice.generate()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "playButton"
                    text: practice.player.isPlaying ? "停止" : "播放"
                    enabled: practice.text !== ""
                    flat: true
                    onClicked: practice.togglePlay()
                }
            }
        }
        // Why "播放" made no sound (no output device), said at once.
        Label {
            objectName: "playError"
            visible: text !== ""
            width: parent.width
            padding: 12
            leftPadding: 16
            topPadding: 0
            text: practice.player.lastError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.warning
        }
    }

    GroupedSection {
        header: "听抄"
        Column {
            width: parent.width
            padding: 12
            spacing: 8
            TextField {
                objectName: "answerField"
                width: parent.width - 24
                placeholderText: "输入你听到的内容"
                placeholderTextColor: Theme.secondaryText
                text: practice.input
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                onTextEdited: practice.input = text.toUpperCase()
            }
            Button {
                objectName: "checkButton"
                text: "对照答案"
                flat: true
                enabled: practice.text !== "" && practice.input !== ""
                onClicked: practice.check()
            }
            Label {
                objectName: "resultLabel"
                visible: practice.hasResult
                width: parent.width - 24
                text: practice.result
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: practice.allCorrect ? Theme.success : Theme.warning
            }
        }
    }
}
