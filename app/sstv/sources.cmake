# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  sstv/SstvGalleryView.qml
  sstv/SstvImageDetailView.qml
  sstv/SstvMainView.qml
  sstv/SstvSettingsView.qml
  sstv/SstvTxView.qml
)
