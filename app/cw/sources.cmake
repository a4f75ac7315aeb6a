# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  cw/CwLessonView.qml
  cw/CwMorseCodecView.qml
  cw/CwPracticeHomeView.qml
  cw/CwPracticeView.qml
  cw/CwStepperRow.qml
  cw/CwTutorialView.qml
)
