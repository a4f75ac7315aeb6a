// Throughput of the stand-alone services: APRS-IS line parsing and QSO log export.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/shared/aprs.h"
#include "core/shared/qso_exporter.h"

namespace {

using velkor::shared::QsoRecord;
namespace Aprs = velkor::shared::Aprs;
namespace QsoExporter = velkor::shared::QsoExporter;

// A mix of typical APRS-IS traffic, each line padded to about 100 bytes.
std::vector<std::string> aprsLines() {
  // Six kinds of line: two uncompressed positions, a message, an ack, a compressed position and a
  // status report.
  std::vector<std::string> lines = {
      "N0CALL-9>APRS,TCPIP*,qAC,T2TOKYO:!4903.50N/07201.75W>123/045/A=001234 Velkor mobile",
      "DB0XYZ-10>APDR16,TCPIP*,qAC,T2BERLIN:@092345z4903.50N/07201.75W>088/036 on the road",
      "BG1ABC-7>APRS,TCPIP*,qAC,T2CHINA::BG2DEF-9 :hello from the satellite pass{12",
      "KB2ICI-14>APRS,TCPIP*,qAC,T2USA::WU2Z     :ack003",
      "N0CALL>APRS,TCPIP*,qAC,T2TOKYO:!/5L!!<*e7>7P[ compressed positions are not read here",
      "W1AW>APRS,TCPIP*,qAC,T2USA:>status text of a station that is not a position at all",
  };
  // Space padding to 100 characters, then resize to 100 trims any longer line, so every line is
  // exactly 100 bytes.
  for (auto& l : lines) {
    while (l.size() < 100) l += ' ';
    l.resize(100);
  }
  return lines;
}

void BM_AprsParsePacket(benchmark::State& state) {
  const auto lines = aprsLines();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Aprs::parsePacket(lines[i]));
    // Round-robin over the six lines so that each packet kind is parsed equally often.
    i = (i + 1) % lines.size();
  }
  // Reports lines per second, since the work is counted in packets rather than bytes.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines");
}
BENCHMARK(BM_AprsParsePacket);

void BM_AprsParse64KiBLine(benchmark::State& state) {
  std::string line = "N0CALL>APRS:!";
  while (line.size() < 65536) line += "4903.50N/07201.75";
  for (auto _ : state) benchmark::DoNotOptimize(Aprs::parsePacket(line));
}
BENCHMARK(BM_AprsParse64KiBLine);

std::vector<QsoRecord> qsoLog(int count) {
  std::vector<QsoRecord> records;
  for (int i = 0; i < count; ++i) {
    // The callsign cycles through ten values, the two numeric fields step by 1 and by 60000 per
    // record, and only every third record carries the optional comment.
    records.push_back({"BG" + std::to_string(i % 10) + "ABC", "OM89", "-10", "-15", "20m", 14074000 + i, "FT8",
                       1704164645000 + i * 60000LL, true, "BG1XYZ", "OM89ev",
                       i % 3 == 0 ? std::optional<std::string>("tnx fer qso 73") : std::nullopt});
  }
  return records;
}

void BM_ExportAdif10k(benchmark::State& state) {
  // The 10,000 records are built once, so only the ADIF export is timed.
  const auto records = qsoLog(10000);
  for (auto _ : state) benchmark::DoNotOptimize(QsoExporter::exportAdif(records));
}
BENCHMARK(BM_ExportAdif10k)->Unit(benchmark::kMillisecond);

void BM_ExportXml10k(benchmark::State& state) {
  // The same log is exported as XML, so this figure compares directly with the ADIF one.
  const auto records = qsoLog(10000);
  for (auto _ : state) benchmark::DoNotOptimize(QsoExporter::exportXml(records));
}
BENCHMARK(BM_ExportXml10k)->Unit(benchmark::kMillisecond);

}  // namespace
