import QtQuick
import QtQuick.Controls
import Velkor

// The location state as the provider reports it.
ScrollPage {
    id: page
    title: "权限管理"
    required property var location

    GroupedSection {
        header: "权限状态"
        footer: "桌面系统的定位权限在系统的隐私（位置服务）设置中开关，Velkor 不存储这些状态。"
        ListRow {
            objectName: "locationStatus"
            text: "定位"
            value: page.location ? page.location.statusText : ""
            wrapValue: true
        }
        ListRow {
            text: "系统设置"
            value: "请在系统设置的隐私（位置服务）中授予或收回权限"
            wrapValue: true
        }
    }
}
