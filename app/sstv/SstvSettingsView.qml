import QtQuick
import QtQuick.Controls
import Velkor

// SSTV settings: saving decoded pictures to the gallery.
ScrollPage {
    title: "SSTV 设置"

    GroupedSection {
        header: "接收"
        SwitchRow {
            objectName: "autoSaveRow"
            text: "解码后自动保存到图库"
            checked: SstvStore.autoSave
            onToggled: (on) => SstvStore.autoSave = on
        }
    }

    GroupedSection {
        Label {
            width: parent.width
            padding: 16
            wrapMode: Text.Wrap
            font.pixelSize: 12
            opacity: 0.6
            text: "仅在本页面打开时接收：录音需要程序保持运行，窗口关闭或电脑休眠后会中断，无法保证不漏掉信号。"
        }
    }
}
