import QtQuick
import Velkor

ScreenPage {
    title: "隐私政策"
    PrivacyPolicyContent { anchors.fill: parent }
}
