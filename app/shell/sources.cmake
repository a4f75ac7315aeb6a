# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  shell/app_root.cpp
  shell/app_root.h
  shell/app_setup.cpp
  shell/app_setup.h
  shell/desktop_integration.cpp
  shell/desktop_integration.h
  shell/file_dialogs.cpp
  shell/file_dialogs.h
  shell/key_activation.cpp
  shell/key_activation.h
  shell/navigation_path.cpp
  shell/navigation_path.h
  shell/privacy_consent_store.cpp
  shell/privacy_consent_store.h
  shell/route.cpp
  shell/route.h
  shell/route_destination.cpp
  shell/route_destination.h
  shell/single_instance.cpp
  shell/single_instance.h
  shell/window_placement.cpp
  shell/window_placement.h
)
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
