#pragma once
// Registers the satellite screens' view models as QML types of the "Velkor" module.

namespace velkor::app::satellite {

void registerScreenTypes();

}  // namespace velkor::app::satellite
