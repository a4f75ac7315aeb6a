import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// A text field under its name, so that a filled-in field still says what it holds.
// `name` becomes the input's objectName. `normalize` ("callsign", "locator") puts what is
// typed into that form as it is typed, the cursor staying where it was.
ColumnLayout {
    id: field
    property alias label: caption.text
    property string name
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property string normalize: ""
    signal textEdited()
    signal accepted()
    spacing: 0

    Label {
        id: caption
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 6
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.secondaryText
    }
    TextField {
        id: input
        objectName: field.name
        Layout.fillWidth: true
        topPadding: 4
        selectByMouse: true
        placeholderTextColor: Theme.secondaryText
        Accessible.name: caption.text
        onTextEdited: {
            const shaped = field.normalize === "callsign" ? StationText.callsign(text)
                         : field.normalize === "locator" ? StationText.locator(text) : text
            if (shaped !== text) {
                const cursor = cursorPosition
                text = shaped
                cursorPosition = Math.min(cursor, shaped.length)
            }
            field.textEdited()
        }
        onAccepted: field.accepted()
    }
}
