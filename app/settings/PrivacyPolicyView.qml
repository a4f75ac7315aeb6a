import QtQuick
import "../shell/components"

ScreenPage {
    title: "隐私政策"
    PrivacyPolicyContent { anchors.fill: parent }
}
