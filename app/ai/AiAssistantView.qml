import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkor

// The assistant's chat: the chat model's rows (questions, streamed Markdown answers, tool
// rows with their satellite cards), the warning and error banners, and the input bar whose
// button stops a running answer. History, settings and the Markdown export come from the
// menu; a tool with side effects waits for the confirmation dialog.
ScreenPage {
    id: page
    title: "AI 助手"
    readonly property var examples: [
        "ISS 今晚什么时候过境？最大仰角多少？",
        "我这个网格的 CQ / ITU 分区是多少？",
        "AO-91 的上行和下行频率是多少？",
        "帮我看看现在有哪些卫星正在过境"
    ]
    readonly property bool canSend: input.text.trim() !== ""
    readonly property color secondary: Theme.secondaryText
    readonly property color codeBackground: tint(Theme.text, 0.06)

    function tint(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
    function sendOrStop() {
        if (AiChat.isStreaming)
            AiChat.stop()
        else if (page.canSend)
            AiChat.send(input.text)
    }

    // The field empties only once the question went out; a refused one stays to be fixed.
    Connections {
        target: AiChat
        function onSent() { input.text = "" }
        function onPendingConfirmationChanged() {
            if (AiChat.hasPendingConfirmation)
                confirmDialog.open()
            else
                confirmDialog.close()
        }
    }
    Component.onCompleted: if (AiChat.hasPendingConfirmation) confirmDialog.open()

    ToolButton {
        objectName: "menuButton"
        parent: page.header
        anchors.right: parent ? parent.right : undefined
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        icon.source: "qrc:/qt-project.org/imports/Velkor/icons/ellipsis-circle.svg"
        icon.color: Theme.accentColor
        Accessible.name: "更多"
        onClicked: menu.popup()
        FramedMenu {
            id: menu
            objectName: "assistantMenu"
            MenuItem {
                text: "新对话"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/square-and-pencil.svg"
                onTriggered: AiChat.newSession()
            }
            MenuItem {
                text: "历史对话"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/clock-arrow-circlepath.svg"
                onTriggered: page.push(Routes.plain(Route.AiHistory))
            }
            MenuItem {
                text: "AI 设置"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/gearshape.svg"
                onTriggered: page.push(Routes.plain(Route.AiSettings))
            }
            MenuItem {
                objectName: "exportItem"
                // Only a stored conversation can be exported; nothing is written until asked.
                visible: AiHistory.count >= 0 && AiHistory.contains(AiChat.sessionId)
                height: visible ? implicitHeight : 0
                text: "导出 Markdown"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/square-and-arrow-up.svg"
                onTriggered: FileDialogs.open(exportDialog)
            }
        }
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Markdown (*.md)"]
        currentFile: "file:///Velkor-AI-" + AiChat.sessionId + ".md"
        onAccepted: {
            const problem = AiHistory.saveMarkdownAs(AiChat.sessionId, selectedFile)
            if (problem !== "")
                AiChat.errorText = problem
        }
    }

    component Banner: Rectangle {
        id: banner
        property string text
        property color tone
        signal closed()
        Layout.fillWidth: true
        implicitHeight: bannerRow.implicitHeight + 12
        color: page.tint(tone, 0.1)
        RowLayout {
            id: bannerRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            Icon { symbol: "exclamationmark.triangle.fill"; color: banner.tone; size: 16 }
            Label {
                text: banner.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: banner.objectName + "Close"
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/xmark-circle-fill.svg"
                icon.color: page.secondary
                Accessible.name: "关闭"
                onClicked: banner.closed()
            }
        }
    }

    component SatelliteCardView: Rectangle {
        id: card
        property var info: ({})
        width: parent ? parent.width : 0
        implicitHeight: cardColumn.implicitHeight + 16
        radius: 8
        color: page.tint(Theme.text, 0.06)
        Column {
            id: cardColumn
            x: 8
            y: 8
            width: card.width - 16
            spacing: 4
            RowLayout {
                width: parent.width
                spacing: 6
                Label { text: card.info.name || ""; textFormat: Text.PlainText; font.pixelSize: 14; font.weight: Font.DemiBold }
                Label { text: card.info.noradText || ""; textFormat: Text.PlainText; font.pixelSize: 11; color: page.secondary }
                Item { Layout.fillWidth: true }
                Label {
                    visible: (card.info.status || "") !== ""
                    text: card.info.status || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    leftPadding: 5
                    rightPadding: 5
                    topPadding: 1
                    bottomPadding: 1
                    background: Rectangle { radius: height / 2; color: page.tint(Theme.accentColor, 0.15) }
                }
            }
            Label {
                visible: text !== ""
                text: card.info.modesText || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: page.secondary
            }
            Label {
                visible: text !== ""
                text: card.info.passText || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: page.secondary
            }
            Repeater {
                model: card.info.radioLines || []
                Label {
                    required property string modelData
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: page.secondary
                }
            }
        }
    }

    component ToolRowView: Rectangle {
        id: toolRow
        property string title
        property string summary
        property bool failed
        property bool hasCard
        property var card
        width: parent ? parent.width : 0
        implicitHeight: toolColumn.implicitHeight + 20
        radius: 10
        color: page.tint(Theme.text, 0.05)
        Column {
            id: toolColumn
            x: 10
            y: 10
            width: toolRow.width - 20
            spacing: 6
            RowLayout {
                width: parent.width
                spacing: 6
                Icon {
                    symbol: toolRow.failed ? "exclamationmark.circle" : "wrench.and.screwdriver"
                    color: toolRow.failed ? Theme.destructive : page.secondary
                    size: 14
                }
                Label { text: toolRow.title; textFormat: Text.PlainText; font.pixelSize: 12; font.weight: Font.Medium }
                Label {
                    objectName: "toolSummary"
                    text: toolRow.summary
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: page.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
            SatelliteCardView {
                visible: toolRow.hasCard
                info: toolRow.card
            }
        }
    }

    // The text of one row of the chat model, read by the blocks themselves as it grows.
    component MarkdownView: Column {
        id: markdown
        property alias messages: blocks.rows
        property alias messageRow: blocks.row
        width: parent ? parent.width : 0
        spacing: 8
        MarkdownBlocks {
            id: blocks
            codeBackground: page.codeBackground
            linkColor: Theme.accentText.toString()
        }
        Repeater {
            model: blocks
            Loader {
                required property bool code
                required property string content
                width: markdown.width
                sourceComponent: code ? codeBlock : prose
                Component {
                    id: prose
                    Label {
                        text: content
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        onLinkActivated: (link) => Qt.openUrlExternally(link)
                    }
                }
                Component {
                    id: codeBlock
                    Rectangle {
                        implicitHeight: codeText.implicitHeight + 16
                        radius: 6
                        color: page.codeBackground
                        Flickable {
                            anchors.fill: parent
                            anchors.margins: 8
                            contentWidth: codeText.implicitWidth
                            flickableDirection: Flickable.HorizontalFlick
                            clip: true
                            Label {
                                id: codeText
                                text: content
                                textFormat: Text.PlainText
                                font.family: "monospace"
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "messageList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 10
            topMargin: 12
            bottomMargin: 12
            leftMargin: 12
            rightMargin: 12
            model: AiChat.messages
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // A new row scrolls to the bottom; text growing in the last row does not.
            onCountChanged: if (count > 0) scrollToEnd.restart()
            Timer {
                id: scrollToEnd
                interval: 0
                onTriggered: list.positionViewAtEnd()
            }

            header: Column {
                objectName: "emptyState"
                visible: list.count === 0
                width: list.width - 24
                height: visible ? implicitHeight : 0
                spacing: 12
                Label {
                    width: parent.width
                    text: "问我卫星过境、频率、分区，或者直接让我打开某个页面。"
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: page.secondary
                }
                Repeater {
                    model: page.examples
                    ItemDelegate {
                        required property string modelData
                        required property int index
                        objectName: "example" + index
                        width: parent.width
                        focusPolicy: Qt.NoFocus
                        contentItem: RowLayout {
                            spacing: 6
                            Icon { symbol: "sparkles"; color: Theme.accentColor; size: 14 }
                            Label { text: modelData; textFormat: Text.PlainText; font.pixelSize: 13; wrapMode: Text.Wrap; Layout.fillWidth: true }
                        }
                        background: Rectangle { radius: 10; color: page.tint(Theme.text, 0.06) }
                        onClicked: {
                            input.text = modelData
                            input.forceActiveFocus()
                        }
                    }
                }
                Label {
                    objectName: "keyNotice"
                    visible: !AiSettings.hasApiKey
                    width: parent.width
                    text: "首次使用请先到「AI 设置」里填写 API Key（存在系统钥匙串）。"
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: page.secondary
                }
            }

            // The text comes through `model` only where a row shows it as it is: a streaming
            // answer's text is read by its Markdown blocks, never copied into QML.
            delegate: Item {
                id: row
                required property int index
                required property var model
                required property string role
                required property bool hasText
                required property string toolSummary
                required property bool isError
                required property bool hasCard
                required property var card
                required property bool isStreaming
                width: list.width - 24
                implicitHeight: content.implicitHeight
                Loader {
                    id: content
                    width: parent.width
                    sourceComponent: row.role === "user" ? userBubble : row.role === "tool" ? toolView : answer
                }
                Component {
                    id: userBubble
                    Item {
                        implicitHeight: bubble.implicitHeight
                        Label {
                            id: bubble
                            anchors.right: parent.right
                            width: Math.min(implicitWidth, parent.width - 40)
                            text: row.model.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 15
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 8
                            bottomPadding: 8
                            background: Rectangle { radius: 12; color: page.tint(Theme.accentColor, 0.15) }
                        }
                    }
                }
                Component {
                    id: toolView
                    ToolRowView {
                        title: row.model.text
                        summary: row.toolSummary
                        failed: row.isError
                        hasCard: row.hasCard
                        card: row.card
                    }
                }
                Component {
                    id: answer
                    Item {
                        implicitHeight: thinking.visible ? thinking.implicitHeight : md.implicitHeight
                        RowLayout {
                            id: thinking
                            visible: !row.hasText && row.isStreaming
                            spacing: 6
                            BusyIndicator { implicitWidth: 20; implicitHeight: 20; running: thinking.visible }
                            Label { text: "正在思考…"; font.pixelSize: 13; color: page.secondary }
                        }
                        MarkdownView {
                            id: md
                            visible: !thinking.visible
                            messages: AiChat.messages
                            messageRow: row.index
                        }
                    }
                }
            }
        }

        Banner {
            objectName: "warningBanner"
            visible: AiChat.permissionWarning !== ""
            text: AiChat.permissionWarning
            tone: Theme.warning
            onClosed: AiChat.permissionWarning = ""
        }
        Banner {
            objectName: "errorBanner"
            visible: AiChat.errorText !== ""
            text: AiChat.errorText
            tone: Theme.destructive
            onClosed: AiChat.errorText = ""
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: inputRow.implicitHeight + 16
            color: Theme.card
            RowLayout {
                id: inputRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(input.implicitHeight, input.font.pixelSize * 1.45 * 5 + 18)
                    TextArea {
                        id: input
                        objectName: "input"
                        placeholderText: "问点什么…"
                        placeholderTextColor: Theme.secondaryText
                        wrapMode: TextEdit.Wrap
                        enabled: !AiChat.isStreaming
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 9
                        bottomPadding: 9
                        background: Rectangle { radius: 18; color: page.tint(Theme.text, 0.08) }
                        // A line break is text; Ctrl+Enter sends.
                        Keys.onPressed: (event) => {
                            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && (event.modifiers & Qt.ControlModifier)) {
                                page.sendOrStop()
                                event.accepted = true
                            }
                        }
                    }
                }
                ToolButton {
                    objectName: "sendButton"
                    enabled: page.canSend || AiChat.isStreaming
                    icon.source: "qrc:/qt-project.org/imports/Velkor/icons/" + (AiChat.isStreaming ? "stop-circle-fill" : "arrow-up-circle-fill") + ".svg"
                    icon.width: 30
                    icon.height: 30
                    icon.color: page.canSend ? Theme.accentColor : page.tint(page.secondary, 0.5)
                    Accessible.name: AiChat.isStreaming ? "停止生成" : "发送"
                    onClicked: page.sendOrStop()
                }
            }
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "confirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 320
        modal: true
        title: "执行工具「" + AiChat.pendingTitle + "」？"
        // The tool's title comes from the model's answer: drawn as plain text.
        header: Label {
            text: confirmDialog.title
            textFormat: Text.PlainText
            elide: Label.ElideRight
            padding: 24
            bottomPadding: 0
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            width: confirmDialog.availableWidth
            text: "这个操作会修改本地状态（例如创建过境提醒）。可以在 AI 设置里关掉二次确认。"
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "proceedButton"
                text: "执行"
                flat: true
                onClicked: AiChat.resolveConfirmation(true)
            }
            Button {
                objectName: "skipButton"
                text: "跳过"
                flat: true
                onClicked: AiChat.resolveConfirmation(false)
            }
        }
        // Closed any other way (Esc, a click outside): the tool is skipped.
        onClosed: if (AiChat.hasPendingConfirmation) AiChat.resolveConfirmation(false)
    }
}
