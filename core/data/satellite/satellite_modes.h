#pragma once
// The vocabulary of transmitter mode labels offered by the mode filter.

#include <string>
#include <string_view>

namespace velkor::data::satellite {

struct SatelliteModes {
  // Every mode label the app knows, in display order.
  static constexpr std::string_view ALL[] = {
      "4FSK",
      "64-QAM",
      "AFSK",
      "AFSK TUBiX10",
      "AHRPT",
      "AM",
      "APT",
      "ASK",
      "BPSK",
      "BPSK PMT-A3",
      "CERTO",
      "CW",
      "DATV",
      "DBPSK",
      "DOKA",
      "DPSK",
      "DQPSK",
      "DSB",
      "DSTAR",
      "DUV",
      "DVB-S2",
      "FFSK",
      "FM",
      "FMN",
      "FSK",
      "FSK AX.100 Mode 5",
      "FSK AX.100 Mode 6",
      "FSK AX.25 G3RUH",
      "FT8",
      "GENESIS FSK",
      "GFSK",
      "GFSK Pkst",
      "GFSK Rktr",
      "GFSK/BPSK",
      "GMSK",
      "GMSK USP",
      "HRPT",
      "LoRa",
      "LRPT",
      "LSB",
      "MFSK",
      "MSK",
      "MSK AX.100 Mode 5",
      "MSK AX.100 Mode 6",
      "OFDM",
      "OQPSK",
      "PPM",
      "PSK",
      "PSK31",
      "PSK63",
      "QPSK",
      "QPSK31",
      "QPSK63",
      "SIDLOC",
      "SQPSK",
      "SSDV",
      "SSTV",
      "UNKNOWN",
      "USB",
      "WSJT",
  };

  // The label of ALL that equals `mode` ignoring case, else `mode` unchanged (not trimmed).
  static std::string normalize(std::string_view mode);
};

}  // namespace velkor::data::satellite
