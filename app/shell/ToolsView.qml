import QtQuick
import QtQuick.Controls
import Velkor

// The tools tab: one row per feature.
ScrollPage {
    id: page
    title: "工具"
    required property var model

    Repeater {
        model: [
            { header: "卫星", rows: [
                { title: "卫星管理", icon: "scope", route: Routes.plain(Route.SatelliteManagement) },
                { title: "过境提醒", icon: "bell", route: Routes.plain(Route.ReminderList) },
                { title: "定位详情", icon: "location", route: Routes.plain(Route.LocationDetail) } ] },
            { header: "数字模式与图像", rows: [
                { title: "CW 练习", icon: "dot.radiowaves.left.and.right", route: Routes.plain(Route.CwPractice) },
                { title: "APRS", icon: "antenna.radiowaves.left.and.right", route: Routes.plain(Route.AprsMain) },
                { title: "FT8", icon: "waveform.path.ecg", route: Routes.plain(Route.Ft8Main) },
                { title: "SSTV", icon: "photo.on.rectangle.angled", route: Routes.sstvMain(null, false) },
                { title: "HF 传真", icon: "printer", route: Routes.plain(Route.HfFax) } ] },
            { header: "日志", rows: [
                { title: "QSO 日志", icon: "book.closed", route: Routes.plain(Route.QsoLogList) } ] }
        ]
        GroupedSection {
            id: section
            required property var modelData
            header: modelData.header
            Repeater {
                model: section.modelData.rows
                ListRow {
                    required property var modelData
                    objectName: "tool_" + modelData.title
                    text: modelData.title
                    iconName: modelData.icon
                    navigates: true
                    onClicked: page.push(modelData.route)
                }
            }
        }
    }
}
