# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  settings/app_info.cpp
  settings/app_info.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  settings/AboutView.qml
  settings/ContributorRow.qml
  settings/PermissionsView.qml
  settings/PrivacyPolicyContent.qml
  settings/PrivacyPolicyView.qml
  settings/SettingsView.qml
)
