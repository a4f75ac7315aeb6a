import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// The saved conversations, newest first: start a new one, open one, or delete one after a
// confirmation. Opening or starting a conversation returns to the previous screen.
ScrollPage {
    id: page
    title: "历史对话"
    property var pendingDelete: null  // {id, title} waiting for the confirmation

    function dismiss() {
        if (page.StackView.view)
            page.StackView.view.path.removeLast()  // qmllint disable type
    }

    GroupedSection {
        ListRow {
            objectName: "newConversation"
            text: "开始新对话"
            iconName: "square.and.pencil"
            onClicked: {
                AiChat.newSession()
                page.dismiss()
            }
        }
    }

    Label {
        objectName: "noHistory"
        visible: AiHistory.ready && AiHistory.count === 0
        x: 16
        text: "还没有历史对话"
        opacity: 0.6
    }

    // Conversations the index does not list are still being looked for in the folder.
    Label {
        objectName: "historyLoading"
        visible: !AiHistory.ready && AiHistory.count === 0
        x: 16
        text: "正在读取历史对话…"
        opacity: 0.6
    }

    GroupedSection {
        objectName: "historySection"
        visible: AiHistory.count > 0
        header: "历史对话"
        Repeater {
            model: AiHistory.sessions
            ItemDelegate {
                id: sessionRow
                required property var modelData
                objectName: "session_" + modelData.id
                width: parent ? parent.width : 0
                implicitHeight: Math.max(52, implicitContentHeight + 16)
                onClicked: {
                    AiChat.loadSession(modelData.id)
                    page.dismiss()
                }
                contentItem: RowLayout {
                    spacing: 8
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            width: parent.width
                            text: sessionRow.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 15
                        }
                        Label {
                            text: sessionRow.modelData.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            opacity: 0.6
                        }
                    }
                    ToolButton {
                        objectName: "delete_" + sessionRow.modelData.id
                        icon.source: "qrc:/qt-project.org/imports/Velkor/icons/trash.svg"
                        icon.color: Theme.destructive
                        Accessible.name: "删除"
                                        onClicked: {
                            page.pendingDelete = { id: sessionRow.modelData.id, title: sessionRow.modelData.title }
                            deleteDialog.open()
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: 300
        modal: true
        title: "删除这段对话？"
        footer: DialogButtonBox {
            Button {
                objectName: "confirmDelete"
                text: "删除"
                flat: true
                Material.foreground: Theme.destructive
                onClicked: {
                    const id = page.pendingDelete ? page.pendingDelete.id : ""
                    if (id !== "") {
                        AiHistory.remove(id)
                        if (id === AiChat.sessionId)
                            AiChat.newSession()
                    }
                    deleteDialog.close()
                }
            }
            Button {
                objectName: "cancelDelete"
                text: "取消"
                flat: true
                onClicked: deleteDialog.close()
            }
        }
        onClosed: page.pendingDelete = null
    }
}
