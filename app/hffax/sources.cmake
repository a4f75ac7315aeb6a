# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  hffax/hf_fax_model.cpp
  hffax/hf_fax_model.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  hffax/HfFaxView.qml
)
