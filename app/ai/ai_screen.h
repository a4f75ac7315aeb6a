#pragma once
// The screens the assistant's `open_screen` action may open, one per key its tool offers the
// model. The assistant names a screen only by this value; the shell, which owns navigation,
// maps each to its route.

namespace velkor::app {

enum class AiScreen { SstvReceive, SstvGallery, Cw, Ft8, Aprs, QsoLog, SatelliteList, ReminderList, AiSettings };

}  // namespace velkor::app
