# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  qso/qso_entry.cpp
  qso/qso_entry.h
  qso/qso_store.cpp
  qso/qso_store.h
  qso/station_text.cpp
  qso/station_text.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  qso/QsoEditSheet.qml
  qso/QsoEditView.qml
  qso/QsoLogListView.qml
)
