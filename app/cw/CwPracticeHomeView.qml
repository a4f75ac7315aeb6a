import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Entry of the CW feature: the three practice screens.
ScrollPage {
    id: page
    title: "CW 练习"

    component MenuRow: ItemDelegate {
        id: menuRow
        property string iconName
        property string subtitle
        width: parent ? parent.width : 0
        implicitHeight: Math.max(56, implicitContentHeight + 20)
        focusPolicy: Qt.StrongFocus
        contentItem: RowLayout {
            spacing: 12
            Icon { symbol: menuRow.iconName; color: Theme.accentColor }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label { text: menuRow.text; textFormat: Text.PlainText; Layout.fillWidth: true }
                Label { text: menuRow.subtitle; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.secondaryText; Layout.fillWidth: true; wrapMode: Text.Wrap }
            }
            Icon { symbol: "chevron.right"; size: 14; color: Theme.tertiary }
        }
        background: FocusFrame { control: menuRow }
    }

    GroupedSection {
        header: "CW"
        footer: "音调由系统音频引擎实时合成，按键节奏来自共享核心的摩斯时间轴。"
        MenuRow {
            objectName: "freePracticeRow"
            text: "自由练习"; subtitle: "自选字符集与长度，听抄后对照答案"; iconName: "waveform"
            onClicked: page.push(Routes.plain(Route.CwFreePractice))
        }
        MenuRow {
            objectName: "tutorialRow"
            text: "教程练习"; subtitle: "Koch 课程 / 字符组 / 呼号 / 文本"; iconName: "book"
            onClicked: page.push(Routes.plain(Route.CwTutorial))
        }
        MenuRow {
            objectName: "codecRow"
            text: "摩斯电码编解码"; subtitle: "文本 ↔ 摩斯码互转"; iconName: "textformat.123"
            onClicked: page.push(Routes.plain(Route.CwMorseCodec))
        }
    }
}
