import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A developer or donor; a tap opens the profile page outside the app.
ItemDelegate {
    id: row
    required property var contributor
    width: parent ? parent.width : 0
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
                color: palette.windowText
                opacity: 0.3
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
            Label { text: row.contributor.name }
            Label {
                visible: row.contributor.callsign !== undefined && row.contributor.callsign !== ""
                text: row.contributor.callsign || ""
                font.pixelSize: 12
                opacity: 0.6
            }
        }
        Item { Layout.fillWidth: true }
        Label { text: "@" + row.contributor.githubId; font.pixelSize: 12; opacity: 0.4 }
    }
}
