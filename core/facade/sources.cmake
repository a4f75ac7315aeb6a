# VelkorApi with its snapshot records and the FT8, SSTV and HF fax bridges: they join the
# domains for callers.
set(VELKOR_CORE_FACADE_SOURCES
  facade/facade_snapshots.cpp
  facade/facade_snapshots.h
  facade/ft8_bridge.cpp
  facade/ft8_bridge.h
  facade/hf_fax_bridge.cpp
  facade/hf_fax_bridge.h
  facade/sstv_bridge.cpp
  facade/sstv_bridge.h
  facade/velkor_api.cpp
  facade/velkor_api.h
  facade/velkor_api_orbit.cpp
  facade/velkor_api_tables.cpp
)
