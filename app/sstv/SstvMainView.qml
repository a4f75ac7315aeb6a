import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkor

// SSTV receive: record with a preview every 12 s, decode on stop or from an audio file.
ScrollPage {
    id: page
    title: "SSTV"

    property var presetModeName: null
    property bool autoStart: false

    SstvReceiveModel { id: receive }

    StackView.onActivated: receive.appear(page.presetModeName, page.autoStart)
    StackView.onDeactivating: receive.disappear()
    Component.onDestruction: receive.disappear()

    GroupedSection {
        header: "接收"
        Item {
            width: parent.width
            implicitHeight: 52
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label { text: "模式"; Layout.fillWidth: true }
                ComboBox {
                    id: modeBox
                    objectName: "modePicker"
                    implicitContentWidthPolicy: ComboBox.WidestText
                    model: receive.modeOptions
                    textRole: "label"
                    valueRole: "visCode"
                    currentIndex: receive.modeOptionIndex()
                    Connections {
                        target: SstvStore
                        function onForcedVisChanged() { modeBox.currentIndex = receive.modeOptionIndex() }
                    }
                    onActivated: SstvStore.forcedVis = currentValue
                }
            }
        }
        ListRow {
            objectName: "recordButton"
            text: receive.recordButtonText
            onClicked: receive.toggleRecording()
        }
        Label {
            objectName: "elapsedLabel"
            visible: receive.audio.isRecording
            width: parent.width
            leftPadding: 16
            text: receive.elapsedText
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.6
        }
        Label {
            objectName: "statusLabel"
            width: parent.width
            padding: 16
            topPadding: 4
            text: receive.status
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            opacity: 0.6
        }
    }

    GroupedSection {
        header: "最近解码"
        visible: receive.hasImage
        SstvPicture {
            objectName: "lastPicture"
            width: parent.width
            height: implicitHeight
            image: receive.lastImage
            radius: 10
        }
    }

    GroupedSection {
        header: "音频文件"
        footer: "支持 WAV / M4A / MP3 等；自动重采样到 SSTV 解码采样率。"
        ListRow {
            objectName: "importButton"
            text: "从音频文件解码"
            iconName: "doc.badge.plus"
            onClicked: FileDialogs.open(audioDialog)
        }
    }

    GroupedSection {
        header: "图库"
        ListRow {
            objectName: "galleryRow"
            text: "已保存图片"
            value: String(SstvStore.imageCount)
            navigates: true
            onClicked: page.push(Routes.sstvGallery(false))
        }
        ListRow {
            objectName: "settingsRow"
            text: "SSTV 设置"
            iconName: "gearshape.fill"
            navigates: true
            onClicked: page.push(Routes.plain(Route.SstvSettings))
        }
    }

    GroupedSection {
        footer: "发射：选图（图片文件或 SSTV 图库）→ 编码成 SSTV 音频 → 播放，或导出 WAV 用别的设备播。"
        ListRow {
            objectName: "txRow"
            text: "发射"
            iconName: "waveform"
            navigates: true
            onClicked: page.push(Routes.plain(Route.SstvTx))
        }
    }

    FileDialog {
        id: audioDialog
        objectName: "audioDialog"
        title: "选择音频文件"
        nameFilters: ["音频文件 (*.wav *.WAV *.mp3 *.MP3 *.m4a *.M4A *.aac *.AAC *.flac *.FLAC *.ogg *.OGG *.oga *.opus *.aif *.aiff *.caf)", "所有文件 (*)"]
        onAccepted: receive.decodeFile(selectedFile)
    }
}
