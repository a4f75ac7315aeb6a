import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// One satellite's categories and its pass-reminder switch; the two are independent.
ScrollPage {
    id: page
    title: "卫星归类"
    required property var model
    required property int norad

    SatelliteAssignmentState {
        id: assignment
        model: page.model
        norad: page.norad
    }

    GroupedSection {
        ListRow { objectName: "nameRow"; text: "卫星"; value: assignment.title }
        ListRow { text: "NORAD"; value: String(page.norad) }
    }

    GroupedSection {
        header: "归属分类"
        Label {
            visible: assignment.categories.length === 0
            width: parent.width
            padding: 16
            text: "还没有分类；先到「分类管理」新建。"
            wrapMode: Text.Wrap
            color: "#8E8E93"
        }
        Repeater {
            objectName: "membershipRows"
            model: assignment.categories
            ListSelectionRow {
                required property var modelData
                text: modelData.name
                selected: modelData.isMember
                onClicked: assignment.toggleMembership(modelData.id)
            }
        }
    }

    GroupedSection {
        footer: "提醒与分类归属互相独立：开启后这颗卫星每次过境前都会收到本地通知。"
        SwitchRow {
            objectName: "reminderRow"
            text: "过境提醒（AOS 前 5 分钟）"
            checked: assignment.reminderEnabled
            onToggled: assignment.toggleReminder()
        }
    }
}
