// Model-written tool arguments: any bytes, handed to every tool, answer exactly once and
// never crash; the same bytes as a user text go through the keyword router.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ai/ai_tool_router.h"
#include "core/ai/ai_tools.h"
#include "tests/core/ai/fake_ai_app_facade.h"

namespace {

// Builds one fake facade on first call and hands out that same object on every run, so all runs
// share its satellites, station, FT8, APRS and log data.
velkor::ai::testing::FakeAiAppFacade& facade() {
  using namespace velkor::ai;
  static testing::FakeAiAppFacade f = [] {
    testing::FakeAiAppFacade x;
    // The ISS pass began 1000 before `now` and runs on, AO-91's lies wholly ahead, and AO-7 has no
    // pass, so tools meet past, future and missing passes.
    x.satelliteList = {
        testing::withPass(testing::satellite(25544, "ISS (ZARYA)", "FM,SSTV"), x.now - 1000, x.now + 500000, 40, true),
        testing::withPass(testing::satellite(43017, "AO-91", "FM"), x.now + 9000, x.now + 90000, 12),
        testing::satellite(7530, "AO-7", "CW, USB")};
    x.radiosByNorad[25544] = {{"FM", 145990000, 145800000, "FM", "active"}};
    x.tleByNorad[25544] = {"ISS (ZARYA)", "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                           "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"};
    x.station = AiLocationInfo{39.9, 116.4, 50};
    x.ft8 = AiFt8Snapshot{false, {{1, "CQ BH1ABC OM89", -10, 1200}}, {{"BH1ABC", "OM89", "20m", "FT8", 1, true}}};
    x.aprs = AiAprsSnapshot{true, {{"BH1ABC-9", 39.95, 116.3, 5, "mobile"}}};
    x.qsos = {{"BH1ABC", "OM89", "20m", "FT8", x.now - 1000, true}};
    return x;
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::ai;
  if (size == 0) return 0;
  auto& f = facade();
  // The facade outlives each run, so its recorded calls and actions are cleared here to keep one
  // input's records from carrying into the next.
  f.calls.clear();
  f.actions.clear();
  AiToolbox box(f);
  const auto& tools = box.tools();
  // The first byte picks the tool by remainder: with seven tools, byte 10 picks tools[3]; the
  // remaining bytes are that tool's arguments.
  const std::string name = tools[data[0] % tools.size()]->toolSpec().name;
  const std::string args(reinterpret_cast<const char*>(data + 1), size - 1);
  int answers = 0;
  // The callback counts its answers; a tool that answers twice, or not before `execute` returns,
  // makes `answers` differ from 1 and aborts.
  box.execute(AiToolCall{"id", name, args}, [&](const AiToolResult& r) {
    ++answers;
    // A result marked as an error must carry a summary.
    if (r.summary.empty() && r.isError) std::abort();
  });
  if (answers != 1) std::abort();
  (void)AiToolRouter::shared().route(args);
  return 0;
}
