import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Choosing the symbol of the own position reports from a fixed list. A choice is stored
// at once and takes effect in the next report; the screen then goes back.
ScrollPage {
    id: page
    objectName: "aprsSymbolPicker"
    title: "APRS 符号"
    required property var symbols

    GroupedSection {
        Repeater {
            model: page.symbols
            ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "symbolRow" + index
                readonly property bool chosen: AprsStore.symbolTable === modelData.table
                                               && AprsStore.symbolCode === modelData.code
                width: parent ? parent.width : 0
                implicitHeight: 48
                contentItem: RowLayout {
                    spacing: 12
                    Label { text: row.modelData.table + row.modelData.code; textFormat: Text.PlainText; font.family: "monospace"; color: Theme.accentText }
                    Label { text: row.modelData.name; textFormat: Text.PlainText; Layout.fillWidth: true }
                    Icon { objectName: "checkmark"; visible: row.chosen; symbol: "checkmark"; color: Theme.accentColor }
                }
                onClicked: {
                    AprsStore.setSymbol(modelData.table, modelData.code)
                    if (page.StackView.view) page.StackView.view.path.removeLast()  // qmllint disable type
                }
            }
        }
    }
}
