# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  sstv/audio_file.cpp
  sstv/audio_file.h
  sstv/picture_item.cpp
  sstv/picture_item.h
  sstv/sstv_audio.cpp
  sstv/sstv_audio.h
  sstv/sstv_gallery_model.cpp
  sstv/sstv_gallery_model.h
  sstv/sstv_image.cpp
  sstv/sstv_image.h
  sstv/sstv_player.cpp
  sstv/sstv_player.h
  sstv/sstv_receive_model.cpp
  sstv/sstv_receive_model.h
  sstv/sstv_store.cpp
  sstv/sstv_store.h
  sstv/sstv_tx_model.cpp
  sstv/sstv_tx_model.h
  sstv/wav_audio.cpp
  sstv/wav_audio.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  sstv/SstvGalleryView.qml
  sstv/SstvImageDetailView.qml
  sstv/SstvMainView.qml
  sstv/SstvSettingsView.qml
  sstv/SstvTxView.qml
)
