import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// One pass: AOS time with the in-pass badge and the bell, then LOS, maximum and duration,
// then the azimuths. `pass` is a row of the reminder list's view model.
Item {
    id: row
    property var pass
    signal remind()
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 20


    ColumnLayout {
        id: column
        x: 16
        y: 10
        width: row.width - 24
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Label { text: row.pass.timeText; textFormat: Text.PlainText; font.pixelSize: 17; font.weight: Font.DemiBold; color: Theme.text }
            Label {
                objectName: "inPassBadge"
                visible: row.pass.isCurrentlyVisible
                text: "在境"
                font.pixelSize: 11
                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                color: Theme.success
                background: Rectangle { radius: height / 2; color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.14) }
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "bellButton"
                icon.source: row.pass.isReminded ? "qrc:/qt-project.org/imports/Velkor/icons/bell-fill.svg" : "qrc:/qt-project.org/imports/Velkor/icons/bell.svg"
                icon.color: Theme.accentColor
                Accessible.name: "为这次过境设置提醒"
                onClicked: row.remind()
            }
        }
        Label { text: row.pass.detailText; textFormat: Text.PlainText; font.pixelSize: 13; color: Theme.secondaryText; wrapMode: Text.Wrap; Layout.fillWidth: true }
        Label { text: row.pass.azimuthText; textFormat: Text.PlainText; font.pixelSize: 13; color: Theme.secondaryText }
    }
}
