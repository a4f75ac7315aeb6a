# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  cw/cw_practice_models.cpp
  cw/cw_practice_models.h
  cw/cw_settings_store.cpp
  cw/cw_settings_store.h
  cw/morse_player.cpp
  cw/morse_player.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  cw/CwLessonView.qml
  cw/CwMorseCodecView.qml
  cw/CwPracticeHomeView.qml
  cw/CwPracticeView.qml
  cw/CwStepperRow.qml
  cw/CwTutorialView.qml
)
