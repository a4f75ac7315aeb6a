import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velkor

// The one window: three tabs, each a stack mirroring its path, and the consent screen
// over everything while no consent is given; until then what lies under it takes neither
// the keyboard nor the mouse. Esc and Alt+Left go back one screen.
ApplicationWindow {
    id: window
    // The program opens it where it was last closed, or at a desktop size that fits the
    // screen (WindowPlacement); this size holds only where the window is loaded alone.
    width: 1100
    height: 800
    minimumWidth: 320
    minimumHeight: 480
    visible: true
    title: "Velkor"
    color: Theme.background
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accentColor
    Material.primary: Theme.accentColor
    Material.foreground: Theme.text
    Material.background: Theme.background

    readonly property var stacks: [homeStack, toolsStack, settingsStack]
    function goBack() {
        const stack = stacks[tabs.currentIndex]
        const page = stack.currentItem
        if (page && page.handleBack && page.handleBack())
            return
        if (stack.path.count > 0)
            stack.path.removeLast()
    }
    Shortcut {
        objectName: "backShortcut"
        sequences: ["Esc", "Alt+Left", "Back"]
        enabled: !consentLayer.active
        onActivated: window.goBack()
    }

    // Settings that could not be read or saved (said once), a file dialog that could not
    // open: shown until dismissed.
    header: Pane {
        objectName: "settingsNotice"
        visible: SettingsNotice.message !== "" || FileDialogs.problem !== ""
        enabled: Consent.accepted
        Material.background: Theme.card
        Material.elevation: 2
        RowLayout {
            width: parent.width
            Label {
                objectName: "settingsNoticeText"
                Layout.fillWidth: true
                text: SettingsNotice.message + (SettingsNotice.message !== "" && FileDialogs.problem !== "" ? "\n" : "") + FileDialogs.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
            }
            Button {
                text: "知道了"
                flat: true
                onClicked: { SettingsNotice.dismiss(); FileDialogs.dismiss() }
            }
        }
    }

    footer: TabBar {
        id: tabs
        objectName: "tabBar"
        enabled: Consent.accepted
        Material.background: Theme.card
        // The selected tab's name is text in the accent: its readable form.
        Material.accent: Theme.accentText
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
        enabled: Consent.accepted
        TabStack {
            id: homeStack
            objectName: "homeStack"
            path: Shell.homePath
            rootUrl: "qrc:/qt-project.org/imports/Velkor/shell/ContentView.qml"
            rootProperties: ({ model: Shell.model, location: Shell.location })
        }
        TabStack {
            id: toolsStack
            objectName: "toolsStack"
            path: Shell.toolsPath
            rootUrl: "qrc:/qt-project.org/imports/Velkor/shell/ToolsView.qml"
            rootProperties: ({ model: Shell.model })
        }
        TabStack {
            id: settingsStack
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
        // The keyboard starts on the consent screen, not on what it covers.
        onLoaded: (item as Item).forceActiveFocus()
    }

    Component.onCompleted: Shell.firstAppearance()
}
