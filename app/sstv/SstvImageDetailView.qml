import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkor

// One gallery picture over the whole gallery page: send it to the transmit screen, save a
// copy of its PNG file elsewhere (a failed copy says so), or delete it (no confirmation, as
// on the phone). A picture that is gone or does not read shows why and cannot be sent.
Popup {
    id: detail
    objectName: "detailView"
    property string recordId
    property string modeName
    // "" when the picture file reads; otherwise why it cannot be shown or sent.
    readonly property string problem: recordId === "" ? "" : SstvStore.pictureProblem(recordId)
    readonly property bool hasPicture: recordId !== "" && problem === ""
    readonly property url pictureUrl: hasPicture ? SstvStore.fileUrlOf(recordId) : ""
    signal sendRequested()

    onAboutToShow: saveStatus.text = ""

    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            ToolButton {
                objectName: "detailBack"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/chevron-left.svg"
                icon.color: Theme.accentColor
                onClicked: detail.close()
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: detail.modeName
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "sendButton"
                enabled: detail.hasPicture
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/waveform.svg"
                icon.color: Theme.accentColor
                onClicked: {
                    if (SstvStore.handToTransmit(detail.recordId)) {
                        detail.close()
                        detail.sendRequested()
                    }
                }
            }
            ToolButton {
                objectName: "shareButton"
                enabled: detail.hasPicture
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/square-and-arrow-up.svg"
                icon.color: Theme.accentColor
                onClicked: {
                    saveDialog.selectedFile = saveDialog.currentFolder + "/SSTV-" + detail.modeName.replace(/[\/\\:]/g, "-") + ".png"
                    FileDialogs.open(saveDialog)
                }
            }
            ToolButton {
                objectName: "deleteButton"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/trash.svg"
                icon.color: Theme.accentColor
                onClicked: {
                    SstvStore.remove(detail.recordId)
                    detail.close()
                }
            }
        }
        Label {
            id: saveStatus
            objectName: "saveStatus"
            visible: text !== ""
            textFormat: Text.PlainText
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            wrapMode: Text.Wrap
            font.pixelSize: 13
            opacity: 0.6
        }
        Flickable {
            visible: detail.hasPicture
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: picture.height
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Image {
                id: picture
                objectName: "detailPicture"
                width: parent.width
                fillMode: Image.PreserveAspectFit
                source: detail.hasPicture ? detail.pictureUrl : ""
            }
        }
        Label {
            objectName: "missingLabel"
            visible: !detail.hasPicture
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: detail.problem
            textFormat: Text.PlainText
            opacity: 0.6
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: "另存图片"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG 图片 (*.png)"]
        onAccepted: {
            if (!SstvStore.copyPicture(detail.recordId, selectedFile)) saveStatus.text = "另存图片失败：无法写入所选位置"
        }
    }
}
