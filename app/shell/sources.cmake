# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  shell/ContentView.qml
  shell/EntryCard.qml
  shell/HomeTimeCard.qml
  shell/Main.qml
  shell/NearbyPassesCard.qml
  shell/PlaceholderPage.qml
  shell/PrivacyConsentView.qml
  shell/TabStack.qml
  shell/ToolsView.qml
  shell/components/AccentButton.qml
  shell/components/Card.qml
  shell/components/FocusFrame.qml
  shell/components/FramedMenu.qml
  shell/components/GroupedSection.qml
  shell/components/Icon.qml
  shell/components/LabeledField.qml
  shell/components/ListRow.qml
  shell/components/ScreenPage.qml
  shell/components/ScrollPage.qml
  shell/components/SwitchRow.qml
)
# The program's own icon: the window's, and the one `cmake --install` puts in the hicolor theme.
list(APPEND VELKOR_QML_RESOURCES
  resources/velkor.svg
)
