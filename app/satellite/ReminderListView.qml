import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The next passes of the selected satellite, each with a bell that sets a one-off reminder.
ScrollPage {
    id: page
    required property var model
    title: "过境提醒"

    ReminderListViewModel {
        id: view
        objectName: "reminderViewModel"
        model: page.model
    }

    ToolButton {
        objectName: "refreshButton"
        parent: page.header
        anchors.right: parent ? parent.right : undefined
        anchors.rightMargin: page.sideMargin
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        icon.source: "qrc:/qt-project.org/imports/Velkor/icons/arrow-clockwise.svg"
        icon.color: Theme.accentColor
        onClicked: view.refresh()
    }

    GroupedSection {
        objectName: "passSection"
        header: view.headerText
        Label {
            objectName: "emptyText"
            visible: view.rows.length === 0
            width: parent.width
            padding: 16
            text: view.emptyText
            textFormat: Text.PlainText
            color: Theme.secondaryText
        }
        Repeater {
            objectName: "passRows"
            model: view.rows
            PassRow {
                required property var modelData
                pass: modelData
                onRemind: view.scheduleReminder(modelData.aosMs)
            }
        }
    }
    Label {
        objectName: "messageText"
        visible: view.message !== ""
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        wrapMode: Text.Wrap
        text: view.message
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.accentText
    }
}
