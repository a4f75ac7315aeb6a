# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  ft8/Ft8MainView.qml
  ft8/Ft8SettingsView.qml
)
