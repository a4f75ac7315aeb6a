import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velkor

// The app's name and versions, the project, its developers and donors.
ScrollPage {
    id: page
    title: "关于"

    GroupedSection {
        ListRow { text: "应用"; value: AppInfo.appName }
        ListRow { objectName: "versionRow"; text: "版本"; value: AppInfo.versionText }
        ListRow { text: "内核版本"; value: AppInfo.coreVersion }
    }
    GroupedSection {
        header: "项目"
        ListRow { text: "定位"; value: "业余无线电卫星观测工具" }
        ListRow { text: "内核"; value: "标准 C++20 共享内核，与其他平台版本共用同一份源码"; wrapValue: true }
        ListRow { text: "开源"; value: AppInfo.sourceRepository; wrapValue: true }
    }
    GroupedSection {
        header: "开发者"
        Repeater {
            model: AppInfo.developers
            ContributorRow { required property var modelData; contributor: modelData }
        }
    }
    GroupedSection {
        objectName: "donorsSection"
        visible: AppInfo.donors.length > 0
        header: "捐赠者"
        footer: "感谢对项目的支持。"
        Repeater {
            model: AppInfo.donors
            ContributorRow { required property var modelData; contributor: modelData }
        }
    }
    GroupedSection {
        header: "说明"
        Label {
            width: parent.width
            padding: 16
            wrapMode: Text.Wrap
            font.pixelSize: 13
            opacity: 0.6
            text: "界面只是一层薄壳：分区定位、SGP4/SDP4 过境计算与多普勒等全部计算都由共享内核完成。"
        }
    }
}
