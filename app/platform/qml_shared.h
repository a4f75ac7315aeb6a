#pragma once
// QML singletons that are process-wide C++ objects: the engine must never delete them.

#include <QJSEngine>
#include <QQmlEngine>

namespace velkor::app {

template <class T>
T* qmlSharedInstance(T& object) {
  QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
  return &object;
}

}  // namespace velkor::app
