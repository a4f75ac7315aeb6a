import QtQuick
import QtQuick.Controls.impl

// A bundled icon by its symbol name ("house.fill"), drawn in one colour.
IconImage {
    property string symbol
    property int size: 20
    source: symbol === "" ? "" : "qrc:/velkor/icons/" + symbol.split(".").join("-") + ".svg"
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
}
