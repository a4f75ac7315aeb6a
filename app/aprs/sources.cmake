# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  aprs/aprs_client.cpp
  aprs/aprs_client.h
  aprs/aprs_line_framer.cpp
  aprs/aprs_line_framer.h
  aprs/aprs_map_fit.cpp
  aprs/aprs_map_fit.h
  aprs/aprs_models.cpp
  aprs/aprs_models.h
  aprs/aprs_records.cpp
  aprs/aprs_records.h
  aprs/aprs_store.cpp
  aprs/aprs_store.h
  aprs/aprs_symbols.cpp
  aprs/aprs_symbols.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  aprs/AprsMainView.qml
  aprs/AprsMapView.qml
  aprs/AprsMessagesView.qml
  aprs/AprsSettingsView.qml
  aprs/AprsStationsView.qml
  aprs/AprsSymbolPickerView.qml
)
