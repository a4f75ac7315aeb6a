import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkor

// The SSTV gallery as a grid, newest first. In pick mode a tap hands the picture to the
// transmit screen and goes back; otherwise it opens the picture over the grid, with send,
// save-a-copy and delete (Esc closes it).
ScreenPage {
    id: page
    title: pickForTx ? "选择发射图片" : "SSTV 图库"

    property bool pickForTx: false
    readonly property var gallery: SstvStore.gallery
    property string openId: ""
    property string openMode: ""
    // Sent from the picture: coming back from the transmit screen shows the picture again.
    property bool reopenDetail: false

    StackView.onActivated: {
        if (reopenDetail) {
            reopenDetail = false
            detail.open()
        }
    }

    function goBack() {
        if (page.StackView.view) page.StackView.view.path.removeLast()  // qmllint disable type
    }

    Label {
        objectName: "emptyLabel"
        visible: page.gallery.count === 0
        anchors.centerIn: parent
        text: "暂无 SSTV 图片"
        opacity: 0.6
    }

    GridView {
        id: grid
        objectName: "galleryGrid"
        visible: page.gallery.count > 0
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        // As many columns of at least 140 px as fit, sharing the width.
        readonly property int columns: Math.max(1, Math.floor((width + 8) / (140 + 8)))
        cellWidth: width / columns
        cellHeight: 110 + 52
        model: page.gallery
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        header: Label {
            objectName: "pickHint"
            visible: page.pickForTx
            width: grid.width
            height: visible ? implicitHeight + 8 : 0
            topPadding: 8
            wrapMode: Text.Wrap
            font.pixelSize: 12
            opacity: 0.6
            text: "点击任意图片，把它带回「SSTV 发射」页作为发射内容。"
        }
        delegate: ItemDelegate {
            id: cell
            objectName: "cell" + index
            required property int index
            required property string recordId
            required property url pictureUrl
            required property bool hasPicture
            required property string pictureProblem
            required property string modeName
            required property string dateText
            width: grid.cellWidth
            height: grid.cellHeight
            padding: 4
            contentItem: Column {
                spacing: 4
                Rectangle {
                    width: parent.width
                    height: 110
                    radius: 8
                    color: Theme.card
                    visible: cell.hasPicture
                    clip: true
                    Image {
                        anchors.fill: parent
                        source: cell.pictureUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 320
                    }
                }
                Label {
                    objectName: "pictureProblem"
                    visible: !cell.hasPicture
                    text: cell.pictureProblem
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    opacity: 0.6
                    width: parent.width
                    elide: Text.ElideRight
                }
                Label { text: cell.modeName; textFormat: Text.PlainText; font.pixelSize: 12; width: parent.width; elide: Text.ElideRight }
                Label { text: cell.dateText; textFormat: Text.PlainText; font.pixelSize: 11; opacity: 0.6 }
            }
            onClicked: {
                if (page.pickForTx) {
                    SstvStore.handToTransmit(cell.recordId)
                    page.goBack()
                } else {
                    page.openId = cell.recordId
                    page.openMode = cell.modeName
                    detail.open()
                }
            }
        }
    }

    SstvImageDetailView {
        id: detail
        recordId: page.openId
        modeName: page.openMode
        onSendRequested: {
            page.reopenDetail = true
            page.push(Routes.plain(Route.SstvTx))
        }
    }
}
