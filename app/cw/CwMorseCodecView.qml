import QtQuick
import QtQuick.Controls
import Velkor

// Plain text to Morse text and back. Each conversion replaces the other editor's content.
ScrollPage {
    id: page
    title: "摩斯电码"

    CwCodecModel { id: codec }

    GroupedSection {
        header: "文本"
        Column {
            width: parent.width
            padding: 12
            spacing: 8
            TextArea {
                objectName: "plainEditor"
                width: parent.width - 24
                height: Math.max(100, implicitHeight)
                wrapMode: TextEdit.Wrap
                text: codec.plain
                inputMethodHints: Qt.ImhNoAutoUppercase
                onTextChanged: codec.plain = text
            }
            Button {
                objectName: "encodeButton"
                text: "编码为摩斯码"
                flat: true
                enabled: codec.plain !== ""
                onClicked: codec.encode()
            }
        }
    }

    GroupedSection {
        header: "摩斯码"
        Column {
            width: parent.width
            padding: 12
            spacing: 8
            TextArea {
                objectName: "morseEditor"
                width: parent.width - 24
                height: Math.max(100, implicitHeight)
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                text: codec.morse
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onTextChanged: codec.morse = text
            }
            Button {
                objectName: "decodeButton"
                text: "解码为文本"
                flat: true
                enabled: codec.morse !== ""
                onClicked: codec.decode()
            }
        }
    }
}
