import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The course list. A lesson opens on top of it inside this screen and borrows its player;
// the back button closes the lesson first.
ScreenPage {
    id: page
    title: (lessons.currentItem && lessons.currentItem.title) || "教程练习"  // qmllint disable type

    CwTutorialModel { id: tutorial }

    function openLesson(courseId, lesson) {
        lessons.push(lessonComponent, { courseId: courseId, lesson: lesson })
    }
    function closeLesson() {
        if (lessons.depth > 1)
            lessons.pop()
    }
    function handleBack() {
        if (lessons.depth <= 1)
            return false
        closeLesson()
        return true
    }

    StackView.onDeactivating: tutorial.stop()
    Component.onDestruction: tutorial.stop()

    header: Rectangle {
        implicitHeight: 48
        color: Theme.background
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "qrc:/qt-project.org/imports/Velkor/icons/chevron-left.svg"
            icon.color: Theme.accentColor
            onClicked: lessons.depth > 1 ? page.closeLesson() : page.StackView.view.path.removeLast()  // qmllint disable type
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 112
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }

    Component {
        id: lessonComponent
        CwLessonView { player: tutorial.player }
    }

    StackView {
        id: lessons
        objectName: "lessonStack"
        anchors.fill: parent
        initialItem: Flickable {
            id: flick
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: column
                objectName: "courseColumn"
                x: 16; y: 16
                width: flick.width - 32
                spacing: 20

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
                }

                Repeater {
                    model: tutorial.courses
                    delegate: GroupedSection {
                        id: courseSection
                        required property var modelData
                        objectName: "course" + modelData.id
                        header: modelData.title
                        Label {
                            width: parent.width
                            padding: 12
                            leftPadding: 16
                            text: courseSection.modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Theme.secondaryText
                        }
                        Repeater {
                            model: courseSection.modelData.lessons
                            delegate: ListRow {
                                required property int index
                                objectName: "lessonRow" + courseSection.modelData.id + "_" + (index + 1)
                                text: "第 " + (index + 1) + " 课"
                                value: courseSection.modelData.id === 1 ? tutorial.kochLessonChars(index + 1) : ""
                                navigates: true
                                onClicked: page.openLesson(courseSection.modelData.id, index + 1)
                            }
                        }
                    }
                }
            }
        }
    }
}
