import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// Home of the APRS feature: station and connection summary, connect / disconnect, one
// position report on demand, the data screens and the tail of the connection log. It is
// the one place that copies the tracker's observer position into the APRS store.
ScrollPage {
    id: page
    objectName: "aprsMain"
    required property var model
    property var location
    title: "APRS"

    readonly property bool canSend: AprsStore.enableTransmit && AprsStore.hasPasscode

    function copyPosition() {
        if (!page.model) return
        AprsStore.currentLatitude = page.model.latitude
        AprsStore.currentLongitude = page.model.longitude
    }
    Component.onCompleted: copyPosition()
    StackView.onActivated: copyPosition()
    // A fix sets the latitude, then the longitude; the copy runs once both are set.
    Timer { id: positionCopy; interval: 0; onTriggered: page.copyPosition() }
    Connections {
        target: page.model
        enabled: page.model !== null && page.model !== undefined
        function onLatitudeChanged() { positionCopy.restart() }
    }

    GroupedSection {
        header: "APRS-IS"
        footer: "本应用不计算、不内置 passcode，只使用你自己持有的验证码；留空即 pass -1 只读连接。"
        ListRow { objectName: "callsignRow"; text: "呼号"; value: AprsStore.fullCallsign !== "" ? AprsStore.fullCallsign : "未设置" }
        ListRow { objectName: "serverRow"; text: "服务器"; value: AprsStore.server + ":" + AprsStore.portText }
        ListRow { objectName: "modeRow"; text: "模式"; value: AprsStore.hasPasscode ? "可发送" : "只读（未填 passcode）" }
        ListRow { objectName: "statusRow"; text: "状态"; value: AprsStore.statusText; wrapValue: true }
    }

    GroupedSection {
        ListRow {
            objectName: "connectButton"
            // While it connects or waits to retry, the same button stops it.
            text: AprsStore.isActive ? "断开连接" : "连接 APRS-IS"
            onClicked: AprsStore.isActive ? AprsStore.disconnect() : AprsStore.connect()
        }
        ListRow {
            objectName: "sendPositionButton"
            visible: AprsStore.isConnected
            enabled: page.canSend
            text: "发送当前位置"
            onClicked: AprsStore.sendPosition(page.model ? page.model.latitude : 0, page.model ? page.model.longitude : 0)
        }
    }

    GroupedSection {
        header: "数据"
        ListRow {
            objectName: "stationsRow"
            text: "站点"; value: String(AprsStore.stations.count); navigates: true
            onClicked: page.push(Routes.plain(Route.AprsStations))
        }
        ListRow {
            objectName: "messagesRow"
            text: "消息"; value: String(AprsStore.messages.count); navigates: true
            onClicked: page.push(Routes.plain(Route.AprsMessages))
        }
        ListRow {
            objectName: "mapRow"
            text: "站点地图"; iconName: "map"; navigates: true
            onClicked: page.push(Routes.plain(Route.AprsMap))
        }
        ListRow {
            objectName: "symbolRow"
            text: "APRS 符号"; value: AprsStore.symbolTable + AprsStore.symbolCode; navigates: true
            onClicked: page.push(Routes.plain(Route.AprsSymbolPicker))
        }
    }

    GroupedSection {
        header: "连接日志"
        footer: "与服务器的原始收发记录（密码已打码）。连不上或被踢时，<code>#</code> 开头的那几行就是服务器给的原因。"
        footerFormat: Text.RichText
        Label {
            objectName: "emptyLog"
            visible: AprsStore.logCount === 0
            width: parent.width
            padding: 14
            text: "暂无日志"
            font.pixelSize: 13
            opacity: 0.6
        }
        Repeater {
            objectName: "logLines"
            model: AprsStore.logTail
            Label {
                required property string modelData
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 4
                bottomPadding: 4
                text: modelData
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 11
                opacity: 0.6
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        ListRow {
            objectName: "clearLogButton"
            visible: AprsStore.logCount > 0
            text: "清空日志"
            font.pixelSize: 13
            onClicked: AprsStore.clearLog()
        }
    }

    GroupedSection {
        ListRow {
            objectName: "settingsRow"
            text: "APRS 设置"; iconName: "gearshape.fill"; navigates: true
            onClicked: page.push(Routes.plain(Route.AprsSettings))
        }
    }
}
