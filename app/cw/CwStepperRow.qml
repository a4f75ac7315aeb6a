import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A labelled stepper: "label" with the value filled in, and minus/plus buttons.
Item {
    id: row
    property string format          // "%1" is replaced by the value
    property int value
    property int from
    property int to
    property int step: 1
    signal moved(int value)
    width: parent ? parent.width : 0
    implicitHeight: 52

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        Label {
            objectName: row.objectName + "Label"
            text: row.format.arg(row.value)
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        SpinBox {
            objectName: row.objectName + "Box"
            from: row.from
            to: row.to
            stepSize: row.step
            value: row.value
            editable: false
            onValueModified: row.moved(value)
        }
    }
}
