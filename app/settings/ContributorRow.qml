import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A developer or donor; a tap opens the profile page outside the app.
ItemDelegate {
    id: row
    required property var contributor
    width: parent ? parent.width : 0
    focusPolicy: Qt.StrongFocus
    background: FocusFrame { control: row }
    onClicked: Qt.openUrlExternally(AppInfo.profileUrl(row.contributor.githubId))

    contentItem: RowLayout {
        spacing: 12
        Item {
            implicitWidth: 36
            implicitHeight: 36
            Icon {
                anchors.fill: parent
                symbol: "person.crop.circle.fill"
                size: 36
                color: Theme.tertiary
            }
            Image {
                anchors.fill: parent
                source: AppInfo.avatarUrl(row.contributor.githubId)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
        }
        ColumnLayout {
            spacing: 2
            Label { text: row.contributor.name; textFormat: Text.PlainText; color: Theme.text }
            Label {
                visible: row.contributor.callsign !== undefined && row.contributor.callsign !== ""
                text: row.contributor.callsign || ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.secondaryText
            }
        }
        Item { Layout.fillWidth: true }
        Label { text: "@" + row.contributor.githubId; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.secondaryText }
    }
}
