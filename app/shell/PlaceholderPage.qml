import QtQuick
import QtQuick.Controls
import Velkor

// Stands in for a screen whose feature is not in this build yet.
ScreenPage {
    id: page
    Label {
        objectName: "placeholderText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "「" + page.title + "」将在后续版本中提供"
        textFormat: Text.PlainText
        color: Theme.secondaryText
    }
}
