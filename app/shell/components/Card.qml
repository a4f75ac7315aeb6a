import QtQuick
import Velkor

// The card look: content padded on all sides on the card colour with rounded corners.
// `minimumContentHeight` keeps room for content that is still on its way.
Rectangle {
    id: card
    default property alias content: inner.data
    property int padding: Theme.cardPadding
    property real minimumContentHeight: 0
    width: parent ? parent.width : 0
    implicitHeight: Math.max(inner.childrenRect.height, minimumContentHeight) + 2 * padding
    radius: Theme.radius
    color: Theme.card
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
