import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Hand entry of the station's coordinates; saving writes them into the tracker and
// recomputes zone, position, track and passes. Enter in a field saves; Esc and Alt+Left
// leave without saving.
Page {
    id: page
    property var stationModel
    // The editor is on screen; it comes up ready for typing.
    property bool shown: false
    onShownChanged: if (shown) start()
    signal dismissed()
    title: "地面站"

    function start() {
        latitudeField.input.forceActiveFocus()
        latitudeField.input.selectAll()
    }
    function save() {
        if (page.stationModel && page.stationModel.save())
            page.dismissed()
    }
    Shortcut {
        sequences: ["Esc", "Alt+Left", "Back"]
        enabled: page.visible
        onActivated: page.dismissed()
    }

    background: Rectangle { color: Theme.background }
    header: Rectangle {
        implicitHeight: 48
        color: Theme.background
        ToolButton {
            objectName: "editorBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "qrc:/qt-project.org/imports/Velkor/icons/chevron-left.svg"
            icon.color: Theme.accentColor
            onClicked: page.dismissed()
        }
        Label {
            anchors.centerIn: parent
            text: page.title
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }

    component CoordinateField: LabeledField {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: page.save()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 20
            GroupedSection {
                header: "地面站坐标"
                ColumnLayout {
                    width: parent.width
                    spacing: 4
                    CoordinateField {
                        id: latitudeField
                        name: "latitudeField"
                        label: "纬度（-90 ~ 90）"
                        text: page.stationModel ? page.stationModel.latitudeText : ""
                        onTextEdited: page.stationModel.latitudeText = text
                    }
                    CoordinateField {
                        name: "longitudeField"
                        label: "经度（-180 ~ 180）"
                        text: page.stationModel ? page.stationModel.longitudeText : ""
                        onTextEdited: page.stationModel.longitudeText = text
                    }
                    CoordinateField {
                        name: "altitudeField"
                        label: "海拔（米）"
                        text: page.stationModel ? page.stationModel.altitudeText : ""
                        onTextEdited: page.stationModel.altitudeText = text
                    }
                }
                Label {
                    objectName: "errorText"
                    visible: page.stationModel ? page.stationModel.errorMessage !== "" : false
                    text: page.stationModel ? page.stationModel.errorMessage : ""
                    textFormat: Text.PlainText
                    color: Theme.destructive
                    font.pixelSize: 12
                    padding: 16
                }
            }
            GroupedSection {
                ListRow {
                    objectName: "saveButton"
                    text: "保存并重算"
                    onClicked: page.save()
                }
            }
        }
    }
}
