import QtQuick
import QtQuick.Controls
import Velkor

// The privacy policy as one scrolling text.
Flickable {
    id: flick
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    clip: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

    Column {
        id: column
        width: Math.min(flick.width - 32, Theme.contentMaxWidth - 32)
        x: (flick.width - width) / 2
        y: 16
        spacing: 12
        Label {
            text: "Velkor 隐私政策"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Label {
            objectName: "policyText"
            width: parent.width
            text: AppInfo.privacyPolicyText
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }
}
