# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  aprs/AprsMainView.qml
  aprs/AprsMapView.qml
  aprs/AprsMessagesView.qml
  aprs/AprsSettingsView.qml
  aprs/AprsStationsView.qml
  aprs/AprsSymbolPickerView.qml
)
