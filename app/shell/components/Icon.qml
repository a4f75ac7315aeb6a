import QtQuick
import QtQuick.Controls.impl

// A bundled icon by its symbol name ("house.fill"), drawn in one colour.
IconImage {
    property string symbol
    property int size: 20
    source: symbol === "" ? "" : "qrc:/qt-project.org/imports/Velkor/icons/" + symbol.split(".").join("-") + ".svg"
    sourceSize.width: size
    sourceSize.height: size
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
}
