#pragma once
// Registers the SSTV and HF fax types with QML: the store as the singleton "SstvStore",
// the screen models, and the picture item.

namespace velkor::app {

void registerSstvTypes();

}  // namespace velkor::app
