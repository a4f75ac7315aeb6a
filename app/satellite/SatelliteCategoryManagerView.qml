import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// Create, rename and delete categories, see their member counts, and narrow the list to
// one of them. Reminders are not edited here.
ScrollPage {
    id: page
    title: "分类管理"
    required property var model

    CategoryManagementState { id: editor }

    function dismiss() {
        if (page.StackView.view)
            page.StackView.view.path.removeLast()  // qmllint disable type
    }

    Label {
        objectName: "unreadableNotice"
        visible: CategoryManager.unreadableNotice !== ""
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        text: CategoryManager.unreadableNotice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.destructive
    }

    GroupedSection {
        footer: editor.showsBlankNameFooter ? "名称不能为空" : ""
        RowLayout {
            x: 16
            width: parent.width - 24
            height: 52
            TextField {
                objectName: "newCategoryField"
                Layout.fillWidth: true
                placeholderText: "新分类名称"
                placeholderTextColor: Theme.secondaryText
                text: editor.newCategoryName
                onTextEdited: editor.newCategoryName = text
                onAccepted: editor.createCategory()
            }
            Button {
                objectName: "createButton"
                text: "新建"
                flat: true
                Material.foreground: Theme.accentText
                enabled: editor.canCreate
                onClicked: editor.createCategory()
            }
        }
    }

    GroupedSection {
        header: "分类（点行筛选）"
        Label {
            objectName: "emptyCategories"
            visible: CategoryManager.categoryCount === 0
            width: parent.width
            padding: 16
            text: "还没有分类；新建一个把卫星归类，方便浏览与筛选。"
            wrapMode: Text.Wrap
            color: Theme.secondaryText
        }
        Repeater {
            objectName: "categoryRows"
            model: CategoryManager.sortedCategories
            Item {
                id: row
                required property var modelData
                readonly property bool renaming: editor.editingId === modelData.id
                width: parent ? parent.width : 0
                implicitHeight: 60

                RowLayout {
                    visible: row.renaming
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    TextField {
                        objectName: "renameField"
                        Layout.fillWidth: true
                        placeholderText: "分类名称"
                        placeholderTextColor: Theme.secondaryText
                        text: row.renaming ? editor.editingName : ""
                        onTextEdited: editor.editingName = text
                        onAccepted: editor.commitRename()
                    }
                    Button { objectName: "saveRename"; text: "保存"; flat: true; Material.foreground: Theme.accentText; onClicked: editor.commitRename() }
                    Button { objectName: "cancelRename"; text: "取消"; flat: true; onClicked: editor.cancelRename() }
                }

                RowLayout {
                    visible: !row.renaming
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            spacing: 6
                            Label { text: row.modelData.name; textFormat: Text.PlainText; color: Theme.text }
                            ListChip {
                                visible: row.modelData.isBuiltin
                                text: "内置"
                                tint: Theme.accentText
                                horizontalPadding: 5
                                verticalPadding: 1
                            }
                        }
                        Label {
                            text: row.modelData.satelliteCount + " 颗卫星"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.secondaryText
                        }
                    }
                    Icon {
                        objectName: "filteringMark"
                        visible: SatelliteStore.filterCategoryIds.indexOf(row.modelData.id) >= 0
                        symbol: "line.3.horizontal.decrease.circle.fill"
                        color: Theme.accentColor
                    }
                    ToolButton {
                        objectName: "rowMenuButton"
                        icon.source: "qrc:/qt-project.org/imports/Velkor/icons/ellipsis-circle.svg"
                        icon.color: Theme.accentColor
                        onClicked: rowMenu.open()
                        FramedMenu {
                            id: rowMenu
                            objectName: "rowMenu"
                            MenuItem {
                                text: "按此分类筛选"
                                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/line-3-horizontal-decrease-circle.svg"
                                onTriggered: {
                                    editor.filterBy(row.modelData.id)
                                    page.dismiss()
                                }
                            }
                            MenuItem {
                                text: "取消分类筛选"
                                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/xmark-circle.svg"
                                enabled: SatelliteStore.filterCategoryIds.length > 0
                                onTriggered: editor.clearFilter()
                            }
                            MenuItem {
                                text: "重命名"
                                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/pencil.svg"
                                onTriggered: editor.startRename(row.modelData.id, row.modelData.name)
                            }
                            MenuItem {
                                text: "删除"
                                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/trash.svg"
                                icon.color: Theme.destructive
                                enabled: !row.modelData.isBuiltin
                                onTriggered: editor.askDelete(row.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    GroupedSection {
        header: "提醒开关"
        Label {
            width: parent.width
            padding: 16
            text: "过境提醒是独立的卫星级开关，在「卫星归类」页里逐颗设置；把卫星加入分类不会创建或删除提醒。"
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.secondaryText
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: Math.min(320, page.width - 48)
        modal: true
        title: "删除分类"
        Label {
            width: parent.width
            color: Theme.text
            text: editor.deleteMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmDelete"
                text: "删除"
                flat: true
                Material.foreground: Theme.destructive
                onClicked: editor.confirmDelete()
            }
            Button {
                text: "取消"
                flat: true
                onClicked: editor.cancelDelete()
            }
        }
        onClosed: editor.cancelDelete()
    }

    Connections {
        target: editor
        function onPendingDeleteChanged() {
            if (editor.deletePending)
                deleteDialog.open()
            else
                deleteDialog.close()
        }
    }
}
