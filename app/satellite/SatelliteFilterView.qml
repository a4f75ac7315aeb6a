import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The list filter: a working copy edited here, applied to the list on "应用筛选".
ScrollPage {
    id: page
    title: "筛选卫星"
    required property var model

    SatelliteFilterDraft { id: draft }

    function dismiss() {
        if (page.StackView.view)
            page.StackView.view.path.removeLast()  // qmllint disable type
    }

    // Every showing starts from the applied filter.
    Component.onCompleted: draft.load()
    StackView.onActivated: draft.load()

    GroupedSection {
        header: "名称 / 编号"
        TextField {
            objectName: "nameField"
            x: 12
            width: parent.width - 24
            placeholderText: "搜索卫星名称或 NORAD"
            text: draft.nameQuery
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            onTextEdited: draft.nameQuery = text
        }
    }

    GroupedSection {
        header: "工作模式"
        Repeater {
            model: draft.selectableModes
            ListSelectionRow {
                required property string modelData
                text: modelData
                selected: draft.modes.indexOf(modelData) >= 0
                onClicked: draft.toggleMode(modelData)
            }
        }
        ListSelectionRow {
            objectName: "unknownModeRow"
            text: "未知模式"
            selected: draft.modes.indexOf("") >= 0  // qmllint disable type
            onClicked: draft.toggleMode("")
        }
    }

    GroupedSection {
        header: "分类"
        Label {
            visible: CategoryManager.categoryCount === 0
            width: parent.width
            padding: 16
            text: "还没有分类，先到「分类管理」新建。"
            wrapMode: Text.Wrap
            color: "#8E8E93"
        }
        Repeater {
            model: CategoryManager.sortedCategories
            ListSelectionRow {
                required property var modelData
                text: modelData.name
                selected: draft.categoryIds.indexOf(modelData.id) >= 0
                onClicked: draft.toggleCategory(modelData.id)
            }
        }
    }

    GroupedSection {
        header: "状态"
        SwitchRow {
            objectName: "inPassRow"
            text: "仅当前在境"
            checked: draft.onlyInPass
            onToggled: (on) => draft.onlyInPass = on
        }
        SwitchRow {
            objectName: "upcomingRow"
            text: "仅即将入境"
            checked: draft.onlyUpcoming
            onToggled: (on) => draft.onlyUpcoming = on
        }
        SwitchRow {
            objectName: "amsatRow"
            text: "仅有 AMSAT 状态报告"
            checked: draft.onlyAmsat
            onToggled: (on) => draft.onlyAmsat = on
        }
    }

    GroupedSection {
        ListRow {
            objectName: "applyButton"
            text: "应用筛选"
            onClicked: {
                draft.apply()
                page.dismiss()
            }
        }
        ListRow {
            objectName: "clearButton"
            text: "清除全部"
            destructive: true
            onClicked: draft.clearAll()
        }
    }
}
