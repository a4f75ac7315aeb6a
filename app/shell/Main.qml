import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// The one window: three tabs, each a stack mirroring its path, and the consent screen
// over everything while no consent is given.
ApplicationWindow {
    id: window
    width: 400
    height: 860
    minimumWidth: 320
    minimumHeight: 480
    visible: true
    title: "Velkor"
    color: Theme.background
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accentColor
    Material.primary: Theme.accentColor

    footer: TabBar {
        id: tabs
        objectName: "tabBar"
        Material.background: Theme.card
        Repeater {
            model: [
                { text: "首页", icon: "house.fill" },
                { text: "工具", icon: "wrench.and.screwdriver.fill" },
                { text: "设置", icon: "gearshape.fill" }
            ]
            TabButton {
                required property var modelData
                text: modelData.text
                icon.source: "qrc:/qt-project.org/imports/Velkor/icons/" + modelData.icon.split(".").join("-") + ".svg"
                display: AbstractButton.TextUnderIcon
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        TabStack {
            objectName: "homeStack"
            path: Shell.homePath
            rootUrl: "qrc:/qt-project.org/imports/Velkor/shell/ContentView.qml"
            rootProperties: ({ model: Shell.model, location: Shell.location })
        }
        TabStack {
            objectName: "toolsStack"
            path: Shell.toolsPath
            rootUrl: "qrc:/qt-project.org/imports/Velkor/shell/ToolsView.qml"
            rootProperties: ({ model: Shell.model })
        }
        TabStack {
            objectName: "settingsStack"
            path: Shell.settingsPath
            rootUrl: "qrc:/qt-project.org/imports/Velkor/settings/SettingsView.qml"
            rootProperties: ({ model: Shell.model })
        }
    }

    Loader {
        id: consentLayer
        objectName: "consentLayer"
        parent: Overlay.overlay
        anchors.fill: parent
        active: !Consent.accepted || opacity > 0
        opacity: Consent.accepted ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200 } }
        sourceComponent: PrivacyConsentView {
            onAgree: (aprsPublic) => Shell.agreeToPrivacy(aprsPublic)
        }
    }

    Component.onCompleted: Shell.firstAppearance()
}
