import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// One lesson: its practice text, played through the course list's player, and a copy field
// with the text revealed on demand.
Rectangle {
    id: view
    property QtObject player
    property int courseId: 1
    property int lesson: 1
    readonly property string title: "第 " + lessonModel.lesson + " 课"
    readonly property CwLessonModel model: lessonModel
    color: Theme.background

    CwLessonModel {
        id: lessonModel
        player: view.player  // qmllint disable type
        courseId: view.courseId
        lesson: view.lesson
    }

    // A fresh text whenever the lesson comes into view; leaving it silences the player.
    StackView.onActivating: lessonModel.refresh()
    StackView.onDeactivating: lessonModel.stop()
    Component.onDestruction: lessonModel.stop()

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true

        Column {
            id: column
            x: 16; y: 16
            width: view.width - 32
            spacing: 20

            GroupedSection {
                header: "练习文本"
                Column {
                    width: parent.width
                    padding: 12
                    spacing: 8
                    TextEdit {
                        objectName: "lessonText"
                        width: parent.width - 24
                        text: lessonModel.text
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.family: "monospace"
                        font.pixelSize: 20
                        color: Theme.text
                    }
                    Button {
                        objectName: "lessonPlayButton"
                        text: lessonModel.player && lessonModel.player.isPlaying ? "停止" : "播放"
                        flat: true
                        onClicked: lessonModel.togglePlay()
                    }
                    // Why "播放" made no sound (no output device), said at once.
                    Label {
                        objectName: "lessonPlayError"
                        visible: text !== ""
                        width: parent.width - 24
                        text: lessonModel.player ? lessonModel.player.lastError : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Theme.warning
                    }
                }
            }

            GroupedSection {
                header: "听抄"
                Column {
                    width: parent.width
                    padding: 12
                    spacing: 8
                    TextField {
                        objectName: "lessonAnswerField"
                        width: parent.width - 24
                        placeholderText: "输入你听到的内容"
                        placeholderTextColor: Theme.secondaryText
                        text: lessonModel.input
                        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                        onTextEdited: lessonModel.input = text.toUpperCase()
                    }
                }
                SwitchRow {
                    objectName: "showAnswerRow"
                    text: "显示答案"
                    checked: lessonModel.showAnswer
                    onToggled: (on) => lessonModel.showAnswer = on
                }
                Label {
                    objectName: "lessonAnswer"
                    visible: lessonModel.showAnswer
                    width: parent.width
                    padding: 12
                    leftPadding: 16
                    text: lessonModel.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.secondaryText
                }
            }
        }
    }
}
