# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  qso/QsoEditSheet.qml
  qso/QsoEditView.qml
  qso/QsoLogListView.qml
)
