import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// APRS text messages received and sent, oldest first, and the form that sends one. The
// addressee stays after a send so several messages can go to one station in a row; a
// message the store refuses keeps its text and shows why.
ScreenPage {
    id: page
    objectName: "aprsMessages"
    title: "APRS 消息"

    readonly property string problem: destinationField.text === "" || bodyField.text === ""
                                      ? "" : AprsStore.messageProblem(destinationField.text, bodyField.text)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 6

        Label { text: "发送"; leftPadding: 16; font.pixelSize: 13; opacity: 0.6 }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: form.implicitHeight + 16
            radius: Theme.radius - 4
            color: Theme.card
            ColumnLayout {
                id: form
                x: 16
                y: 8
                width: parent.width - 32
                TextField {
                    id: destinationField
                    objectName: "destinationField"
                    Layout.fillWidth: true
                    placeholderText: "目标呼号"
                    placeholderTextColor: Theme.secondaryText
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                    onTextEdited: text = text.toUpperCase()
                }
                TextField {
                    id: bodyField
                    objectName: "bodyField"
                    Layout.fillWidth: true
                    placeholderText: "消息内容"
                    placeholderTextColor: Theme.secondaryText
                    onAccepted: sendButton.clicked()
                }
                Label {
                    objectName: "problemText"
                    visible: page.problem !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: page.problem
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    opacity: 0.6
                }
                Button {
                    id: sendButton
                    objectName: "sendButton"
                    text: "发送"
                    flat: true
                    enabled: destinationField.text !== "" && bodyField.text !== "" && AprsStore.isConnected
                             && page.problem === ""
                    onClicked: {
                        if (!enabled) return
                        if (AprsStore.sendMessage(destinationField.text, bodyField.text)) bodyField.text = ""
                    }
                }
            }
        }

        Label { text: "消息"; leftPadding: 16; topPadding: 14; font.pixelSize: 13; opacity: 0.6 }
        Label {
            objectName: "emptyHint"
            visible: AprsStore.messages.count === 0
            Layout.fillWidth: true
            padding: 14
            text: "暂无消息"
            opacity: 0.6
            background: Rectangle { radius: Theme.radius - 4; color: Theme.card }
        }
        ListView {
            id: list
            objectName: "messageList"
            visible: AprsStore.messages.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 1
            model: AprsStore.messages
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: row
                required property string directionText
                required property string body
                required property string timeText
                width: list.width
                height: column.implicitHeight + 16
                color: Theme.card
                ColumnLayout {
                    id: column
                    x: 16
                    y: 8
                    width: parent.width - 32
                    spacing: 3
                    RowLayout {
                        Layout.fillWidth: true
                        Label { text: row.directionText; textFormat: Text.PlainText; font.pixelSize: 12; opacity: 0.6 }
                        Item { Layout.fillWidth: true }
                        Label { text: row.timeText; textFormat: Text.PlainText; font.pixelSize: 11; opacity: 0.6 }
                    }
                    Label { Layout.fillWidth: true; text: row.body; textFormat: Text.PlainText; wrapMode: Text.Wrap }
                }
            }
        }
        Item { visible: !list.visible; Layout.fillHeight: true }
    }
}
