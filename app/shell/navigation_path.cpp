/*
 * Keeps one tab's route list and announces each push with the route wrapped in a QVariant and each
 * pop with the new length; appendRoute ignores values that do not convert to Route.
 */
#include "app/shell/navigation_path.h"

#include <QVariant>

namespace velkor::app {

void NavigationPath::append(const Route& route) {
  routes_.append(route);
  emit appended(QVariant::fromValue(route));
  emit countChanged();
}

void NavigationPath::appendRoute(const QVariant& route) {
  if (route.canConvert<Route>()) append(route.value<Route>());
}

void NavigationPath::removeLast() {
  if (!routes_.isEmpty()) truncate(routes_.size() - 1);
}

void NavigationPath::truncate(int count) {
  // Only shortening acts: a negative count or one at or beyond the size does nothing and emits
  // nothing; with three routes, truncate(1) keeps one and emits truncated(1).
  if (count < 0 || count >= routes_.size()) return;
  routes_.resize(count);
  emit truncated(count);
  emit countChanged();
}

}  // namespace velkor::app
