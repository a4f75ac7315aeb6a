import QtQuick
import QtQuick.Controls
import Velkor

// The home screen: clocks, weather and quote; nearby passes; the seven main tools.
ScrollPage {
    id: page
    title: "Velkor"
    required property var model
    required property var location
    margins: 12
    rowSpacing: 12

    function refreshWeather() {
        if (page.model)
            Weather.refresh(page.model.latitude, page.model.longitude, false)
    }

    StackView.onActivated: refreshWeather()
    Connections {
        target: page.model
        // Latitude and longitude change one after the other; refresh once both are set.
        function onLatitudeChanged() { Qt.callLater(page.refreshWeather) }  // qmllint disable type
    }

    HomeTimeCard { objectName: "timeCard" }
    NearbyPassesCard {
        objectName: "passesCard"
        model: page.model
        onOpen: (route) => page.push(route)
    }
    Repeater {
        model: [
            { title: "AI 助手", summary: "卫星过境 / 频率 / 分区，直接问；可调用工具查真实数据", icon: "sparkles", route: Routes.plain(Route.AiAssistant) },
            { title: "定位详情", summary: "定位状态与地面站坐标", icon: "location.fill", route: Routes.plain(Route.LocationDetail) },
            { title: "CW 练习", summary: "自由练习 / 教程 / 摩斯电码编解码", icon: "dot.radiowaves.left.and.right", route: Routes.plain(Route.CwPractice) },
            { title: "APRS", summary: "业余无线电位置报告", icon: "antenna.radiowaves.left.and.right", route: Routes.plain(Route.AprsMain) },
            { title: "FT8", summary: "数字模式编解码与通联", icon: "waveform.path.ecg", route: Routes.plain(Route.Ft8Main) },
            { title: "SSTV", summary: "慢扫描电视接收与解码", icon: "photo.on.rectangle.angled", route: Routes.sstvMain(null, false) },
            { title: "QSO 日志", summary: "通联记录与 ADIF 导出", icon: "book.closed", route: Routes.plain(Route.QsoLogList) }
        ]
        EntryCard {
            required property var modelData
            objectName: "entry_" + modelData.title
            title: modelData.title
            summary: modelData.summary
            systemImage: modelData.icon
            route: modelData.route
            onOpen: (route) => page.push(route)
        }
    }
}
