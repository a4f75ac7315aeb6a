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
        x: 16
        y: 16
        width: flick.width - 32
        spacing: 12
        Label {
            text: "Velkor 隐私政策"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "policyText"
            width: parent.width
            text: AppInfo.privacyPolicyText
            font.pixelSize: 15
            opacity: 0.7
            wrapMode: Text.Wrap
        }
    }
}
