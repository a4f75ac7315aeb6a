# QML files of this feature, in the Velkor QML module.
list(APPEND VELKOR_QML_FILES
  satellite/ListBadge.qml
  satellite/ListChip.qml
  satellite/ListPillButton.qml
  satellite/ListSelectionRow.qml
  satellite/LocationDetailView.qml
  satellite/PassRow.qml
  satellite/ReminderListView.qml
  satellite/SatelliteAssignmentView.qml
  satellite/SatelliteCard.qml
  satellite/SatelliteCategoryManagerView.qml
  satellite/SatelliteDetailScreen.qml
  satellite/SatelliteFilterView.qml
  satellite/SatelliteListOverview.qml
  satellite/SatelliteManagementView.qml
  satellite/SatelliteMapView.qml
  satellite/SatelliteRadarView.qml
  satellite/StationEditView.qml
)
