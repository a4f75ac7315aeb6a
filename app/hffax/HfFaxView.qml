import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// HF weather fax: record the receiver's audio, decode it on stop, save the picture.
ScrollPage {
    id: page
    title: "HF 传真"

    HfFaxModel { id: fax }

    StackView.onDeactivating: fax.disappear()
    Component.onDestruction: fax.disappear()

    GroupedSection {
        header: "接收"
        SwitchRow {
            objectName: "startImmediatelyRow"
            text: "跳过 300Hz 启动音（手动对齐）"
            checked: fax.startImmediately
            onToggled: (on) => fax.startImmediately = on
        }
        ListRow {
            objectName: "recordButton"
            text: fax.recordButtonText
            onClicked: fax.toggleRecording()
        }
        Label {
            objectName: "elapsedLabel"
            visible: fax.audio.isRecording
            width: parent.width
            leftPadding: 16
            text: fax.elapsedText
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.6
        }
        Label {
            objectName: "statusLabel"
            width: parent.width
            padding: 16
            topPadding: 4
            text: fax.status
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            opacity: 0.6
        }
    }

    GroupedSection {
        header: "解码结果"
        visible: fax.hasImage
        SstvPicture {
            objectName: "faxPicture"
            width: parent.width
            height: implicitHeight
            image: fax.image
            radius: 8
        }
        Label {
            objectName: "infoLabel"
            visible: fax.info !== ""
            width: parent.width
            padding: 16
            topPadding: 4
            bottomPadding: 4
            text: fax.info
            textFormat: Text.PlainText
            font.pixelSize: 11
            opacity: 0.6
        }
        ListRow {
            objectName: "saveButton"
            text: "保存到图片文件夹"
            iconName: "square.and.arrow.down"
            onClicked: fax.save()
        }
    }

    GroupedSection {
        Label {
            width: parent.width
            padding: 16
            wrapMode: Text.Wrap
            font.pixelSize: 12
            opacity: 0.6
            text: "WEFAX 常见频率：3.850 / 7.880 / 13.882 MHz（USB），线速率 120 行/分。仅在本页面打开时接收。"
        }
    }
}
