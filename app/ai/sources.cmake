# C++ of this feature: its stores, models and items, in the app library.
list(APPEND VELKOR_APP_SOURCES
  ai/ai_app_data_sources.h
  ai/ai_app_facade_impl.cpp
  ai/ai_app_facade_impl.h
  ai/ai_chat_model.cpp
  ai/ai_chat_model.h
  ai/ai_history_index.cpp
  ai/ai_history_index.h
  ai/ai_history_store.cpp
  ai/ai_history_store.h
  ai/ai_screen.h
  ai/ai_settings_store.cpp
  ai/ai_settings_store.h
  ai/ai_store_readers.cpp
  ai/ai_store_readers.h
  ai/ai_stream_transport.cpp
  ai/ai_stream_transport.h
  ai/chat_message_vm.cpp
  ai/chat_message_vm.h
  ai/engine_adapters.cpp
  ai/engine_adapters.h
  ai/markdown_lite.cpp
  ai/markdown_lite.h
  ai/markdown_text.cpp
  ai/markdown_text.h
)
# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  ai/AiAssistantView.qml
  ai/AiHistoryView.qml
  ai/AiSettingsView.qml
)
