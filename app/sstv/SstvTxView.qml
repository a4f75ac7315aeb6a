import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkor

// SSTV transmit: a picture from a file or the gallery, a mode, playback with progress,
// and the last transmission exported as WAV.
ScrollPage {
    id: page
    title: "SSTV 发射"

    SstvTxModel { id: tx }

    StackView.onActivated: tx.appear()
    StackView.onDeactivating: tx.disappear()
    Component.onDestruction: tx.disappear()

    GroupedSection {
        header: "图片"
        ListRow {
            objectName: "pickFileRow"
            text: "从图片文件选择"
            iconName: "photo.on.rectangle.angled"
            onClicked: FileDialogs.open(pictureDialog)
        }
        ListRow {
            objectName: "pickGalleryRow"
            text: "从 SSTV 图库选择"
            value: SstvStore.imageCount + " 张"
            navigates: true
            onClicked: page.push(Routes.sstvGallery(true))
        }
        SstvPicture {
            objectName: "txPicture"
            visible: tx.hasImage
            width: parent.width
            height: Math.min(180, implicitHeight)
            image: tx.image
            radius: 10
        }
    }

    GroupedSection {
        header: "模式"
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label { text: "SSTV 模式"; Layout.fillWidth: true }
                ComboBox {
                    objectName: "modePicker"
                    implicitContentWidthPolicy: ComboBox.WidestText
                    model: tx.modes
                    textRole: "label"
                    valueRole: "visCode"
                    currentIndex: tx.modeIndex
                    onActivated: tx.modeVis = currentValue
                }
            }
        }
    }

    GroupedSection {
        footer: "发射 = 把图片编码成 SSTV 音频后播放：用音频线（最好带衰减）接电台 MIC 口，音量调到合适，发射期间保持本页面打开。"
        ListRow {
            objectName: "mainButton"
            text: tx.mainButtonText
            enabled: !tx.isEncoding && tx.hasImage
            onClicked: tx.toggle()
        }
        Column {
            visible: tx.isPlaying
            width: parent.width
            padding: 16
            topPadding: 0
            spacing: 4
            ProgressBar {
                objectName: "progressBar"
                width: parent.width - 32
                value: tx.progress
            }
            Label {
                objectName: "progressLabel"
                text: "已发送 " + Math.round(tx.progress * 100) + "%"
                textFormat: Text.PlainText
                font.pixelSize: 12
                opacity: 0.6
            }
        }
        Label {
            objectName: "statusLabel"
            width: parent.width
            padding: 16
            topPadding: 4
            text: tx.status
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            opacity: 0.6
        }
    }

    GroupedSection {
        header: "导出"
        ListRow {
            objectName: "exportButton"
            text: "导出 WAV"
            iconName: "square.and.arrow.up"
            enabled: tx.canExport
            onClicked: {
                wavDialog.selectedFile = wavDialog.currentFolder + "/" + tx.suggestedWavName()
                FileDialogs.open(wavDialog)
            }
        }
        Label {
            objectName: "cacheLabel"
            visible: tx.cacheText !== ""
            width: parent.width
            padding: 16
            topPadding: 0
            text: tx.cacheText
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.6
        }
    }

    FileDialog {
        id: pictureDialog
        objectName: "pictureDialog"
        title: "选择图片"
        nameFilters: ["图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "所有文件 (*)"]
        onAccepted: tx.loadImageFile(selectedFile)
    }

    FileDialog {
        id: wavDialog
        objectName: "wavDialog"
        title: "导出 WAV"
        fileMode: FileDialog.SaveFile
        nameFilters: ["WAV 音频 (*.wav)"]
        onAccepted: tx.exportWav(selectedFile)
    }
}
