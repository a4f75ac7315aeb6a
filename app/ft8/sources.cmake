# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  ft8/ft8_audio.cpp
  ft8/ft8_audio.h
  ft8/ft8_log_store.cpp
  ft8/ft8_log_store.h
  ft8/ft8_main_model.cpp
  ft8/ft8_main_model.h
  ft8/ft8_sequencer.cpp
  ft8/ft8_sequencer.h
  ft8/ft8_store.cpp
  ft8/ft8_store.h
  ft8/slot_clock.cpp
  ft8/slot_clock.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  ft8/Ft8MainView.qml
  ft8/Ft8SettingsView.qml
)
