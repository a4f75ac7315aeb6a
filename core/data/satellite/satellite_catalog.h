#pragma once
// Built-in knowledge about the amateur satellites we track: the radio modes each is known
// to carry, and the name under which AMSAT's status page reports it. Fixed tables, kept
// as constant data so they need no start-up work and are safe from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::data::satellite {

struct CatalogModes {
  std::int32_t catalogNumber;
  std::span<const std::string_view> modes;
};

struct CatalogStatusName {
  std::int32_t catalogNumber;
  std::string_view amsatName;
};

namespace catalog_detail {
inline constexpr std::string_view FM_SSTV[] = {"FM", "SSTV"};
inline constexpr std::string_view FM[] = {"FM"};
inline constexpr std::string_view LINEAR[] = {"CW", "USB", "LSB"};
inline constexpr std::string_view DSTAR[] = {"DSTAR"};
}  // namespace catalog_detail

struct SatelliteCatalog {
  // NORAD number -> built-in mode labels, in table order.
  static constexpr CatalogModes MODES_BY_CATALOG_NUMBER[] = {
      {25544, catalog_detail::FM_SSTV}, {43017, catalog_detail::FM},      {43137, catalog_detail::FM},
      {61781, catalog_detail::FM},      {27607, catalog_detail::FM},      {22825, catalog_detail::FM},
      {43678, catalog_detail::FM},      {40908, catalog_detail::FM_SSTV}, {41909, catalog_detail::FM},
      {42684, catalog_detail::FM},      {7530, catalog_detail::LINEAR},   {24278, catalog_detail::LINEAR},
      {39417, catalog_detail::LINEAR},  {42017, catalog_detail::LINEAR},  {43854, catalog_detail::LINEAR},
      {42761, catalog_detail::LINEAR},  {42759, catalog_detail::LINEAR},  {40903, catalog_detail::LINEAR},
      {40911, catalog_detail::LINEAR},  {40906, catalog_detail::LINEAR},  {40907, catalog_detail::LINEAR},
      {40910, catalog_detail::LINEAR},  {43879, catalog_detail::DSTAR},
  };

  // NORAD number -> AMSAT status report name, exactly as the status service writes it.
  static constexpr CatalogStatusName AMSAT_STATUS_NAME_BY_CATALOG_NUMBER[] = {
      {25544, "ISS_[FM]"},           {43017, "AO-91_[FM]"},   {43137, "AO-92_[FM]"},   {61781, "AO-123_[FM]"},
      {27607, "SO-50_[FM]"},         {22825, "AO-27_[FM]"},   {43678, "PO-101_[FM]"},  {40908, "LilacSat-2_[FM]"},
      {7530, "AO-7_[U/v]"},          {24278, "FO-29_[V/u]"},  {39417, "AO-73_[U/v]"},  {42017, "EO-88_[U/v]"},
      {43854, "JO-97_[U/v]"},        {42761, "CAS-4A_[U/v]"}, {42759, "CAS-4B_[U/v]"}, {40903, "XW-2A_[U/v]"},
      {40911, "XW-2B_[U/v]"},        {40906, "XW-2C_[U/v]"},  {40907, "XW-2D_[U/v]"},  {40910, "XW-2F_[U/v]"},
      {43879, "D-Star_ONE_[DStar]"},
  };

  // The keys of MODES_BY_CATALOG_NUMBER, in table order.
  static std::vector<std::int32_t> catalogNumbers();
  // Built-in modes of a number; empty outside the table.
  static std::span<const std::string_view> modesOf(std::int32_t catalogNumber);
  static std::optional<std::string_view> amsatStatusNameOf(std::int32_t catalogNumber);

  // The given labels that are not blank (as given), then the built-in ones, each label once
  // (first occurrence kept, exact comparison).
  static std::vector<std::string> effectiveModes(std::int32_t catalogNumber,
                                                 const std::vector<std::string>& activeRadioModes);
};

}  // namespace velkor::data::satellite
