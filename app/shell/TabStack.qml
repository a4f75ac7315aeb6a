import QtQuick
import QtQuick.Controls
import Velkor

// One tab's navigation stack. The path in C++ holds the routes; this view pushes a screen
// for each appended route and pops back when the path is cut.
StackView {
    id: stack
    property NavigationPath path
    property url rootUrl
    property var rootProperties: ({})

    Component.onCompleted: push(rootUrl, rootProperties, StackView.Immediate)

    Connections {
        target: stack.path
        function onAppended(route) {
            const d = Shell.destination(route)
            stack.push(d.url, d.properties)  // qmllint disable type
        }
        function onTruncated(count) {
            if (stack.depth > count + 1)
                stack.pop(stack.get(count))
        }
    }
}
