import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velkor

// The QSO log: newest first, click to edit, swipe (or the row's delete button) to delete,
// + for a new entry, and ADIF / ADX export to a file the user picks.
ScrollPage {
    id: page
    title: "QSO 日志"
    property string exportError: ""
    property string exportDone: ""
    property string exportFormat: "adi"
    readonly property color secondary: Qt.rgba(Material.foreground.r, Material.foreground.g, Material.foreground.b, 0.65)
    readonly property color danger: Material.color(Material.Red, Theme.dark ? Material.Shade300 : Material.Shade700)

    ToolButton {
        objectName: "newButton"
        parent: page.header
        anchors.right: parent ? parent.right : undefined
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        icon.source: "qrc:/qt-project.org/imports/Velkor/icons/plus.svg"
        icon.color: Theme.accentColor
        onClicked: sheet.show(QsoStore.newEntry())
    }

    Label {
        objectName: "noticeText"
        visible: text !== ""
        width: parent.width
        wrapMode: Text.Wrap
        color: page.danger
        text: QsoStore.loadNotice + (QsoStore.loadNotice !== "" && QsoStore.saveError !== "" ? "\n" : "") + QsoStore.saveError
        textFormat: Text.PlainText
    }

    GroupedSection {
        visible: QsoStore.count === 0
        Label {
            objectName: "emptyHint"
            width: parent.width
            padding: 16
            wrapMode: Text.Wrap
            color: page.secondary
            text: "还没有通联记录；点右上角 + 新增，或等 FT8 自动记入。"
        }
    }

    GroupedSection {
        header: "记录（" + QsoStore.count + "）"
        Repeater {
            model: QsoStore
            delegate: SwipeDelegate {
                id: row
                objectName: "qsoRow" + index
                required property int index
                required property string callsign
                required property string bandName
                required property string mode
                required property string grid
                required property bool isComplete
                required property string timeText
                required property string freqText
                width: parent ? parent.width : 0
                onClicked: sheet.show(QsoStore.entryAt(index))
                background: Rectangle { color: row.pressed ? Theme.fill : Theme.card; radius: Theme.radius - 4 }
                swipe.right: Button {
                    objectName: "deleteButton"
                    anchors.right: parent.right
                    height: parent.height
                    text: "删除"
                    flat: true
                    Material.foreground: page.danger
                    onClicked: QsoStore.deleteRow(row.index)
                }
                contentItem: ColumnLayout {
                    spacing: 4
                    RowLayout {
                        Label { text: row.callsign; textFormat: Text.PlainText; font.pixelSize: 17; font.weight: Font.DemiBold }
                        Item { Layout.fillWidth: true }
                        Label { text: row.bandName; textFormat: Text.PlainText; font.pixelSize: 12; color: page.secondary }
                        Icon {
                            visible: row.isComplete
                            symbol: "checkmark.seal.fill"
                            size: 14
                            color: Material.color(Material.Green, Theme.dark ? Material.Shade300 : Material.Shade700)
                        }
                    }
                    RowLayout {
                        spacing: 10
                        Label { text: row.timeText; textFormat: Text.PlainText; font.pixelSize: 12; color: page.secondary }
                        Label { text: row.mode; textFormat: Text.PlainText; font.pixelSize: 12; color: page.secondary }
                        Label { visible: row.grid !== ""; text: row.grid; textFormat: Text.PlainText; font.pixelSize: 12; color: page.secondary }
                        Item { Layout.fillWidth: true }
                        Label { text: row.freqText; textFormat: Text.PlainText; font.pixelSize: 12; color: page.secondary }
                    }
                }
            }
        }
    }

    GroupedSection {
        header: "导出"
        ListRow {
            objectName: "exportAdifRow"
            text: "导出 ADIF (.adi)"
            iconName: "square.and.arrow.up"
            onClicked: page.startExport("adi")
        }
        ListRow {
            objectName: "exportXmlRow"
            text: "导出 ADX XML (.xml)"
            iconName: "square.and.arrow.up"
            onClicked: page.startExport("xml")
        }
        Label {
            objectName: "exportErrorText"
            visible: page.exportError !== ""
            text: page.exportError
            textFormat: Text.PlainText
            width: parent.width
            padding: 12
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: page.danger
        }
        Label {
            objectName: "exportDoneText"
            visible: page.exportDone !== ""
            text: page.exportDone
            textFormat: Text.PlainText
            width: parent.width
            padding: 12
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: page.secondary
        }
    }

    function startExport(format) {
        exportFormat = format
        saveDialog.selectedFile = QsoStore.suggestedExportUrl(format)
        FileDialogs.open(saveDialog)
    }
    function finishExport(file) {
        var error = QsoStore.exportToUrl(exportFormat, file)
        exportError = error
        exportDone = error === "" ? "已导出：" + decodeURIComponent(String(file).replace(/^file:\/\//, "")) : ""
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: "导出 QSO 日志"
        fileMode: FileDialog.SaveFile
        nameFilters: page.exportFormat === "xml" ? ["ADX XML (*.xml)"] : ["ADIF (*.adi)"]
        onAccepted: page.finishExport(selectedFile)
    }

    QsoEditSheet { id: sheet; objectName: "qsoSheet" }
}
