# Resources of the platform layer: icons live in app/icons, the offline coastline here.
list(APPEND VELKOR_QML_RESOURCES
  platform/map/coastlines.bin
)
