# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  hffax/HfFaxView.qml
)
