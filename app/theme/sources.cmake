# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  theme/contrast.cpp
  theme/contrast.h
  theme/theme_store.cpp
  theme/theme_store.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  theme/ColorPaletteView.qml
)
