/*
 * Tests AiSseParser, which takes response bytes split anywhere and returns the frames each piece
 * completes, with flush returning what is left at the end. It also tests parseJsonObjects, which
 * picks whole JSON objects out of frame data. feedAll feeds every piece, optionally flushes, and
 * collects the frames in order.
 */
#include "core/ai/ai_sse_parser.h"

#include <gtest/gtest.h>

#include "core/shared/text/text.h"

namespace velkor::ai {
namespace {

using Frames = std::vector<AiSseFrame>;

AiSseFrame frame(std::optional<std::string> event, std::string data) { return {std::move(event), std::move(data)}; }

Frames feedAll(AiSseParser& p, const std::vector<std::string>& pieces, bool flush = true) {
  Frames all;
  for (const auto& piece : pieces) {
    for (auto& f : p.feed(piece)) all.push_back(std::move(f));
  }
  if (flush) {
    for (auto& f : p.flush()) all.push_back(std::move(f));
  }
  return all;
}

TEST(AiSseParserTest, FramesAcrossPieces) {
  {
    AiSseParser p;
    // A frame ends only at a blank line.
    EXPECT_TRUE(p.feed("data: {\"a\":1}\n").empty());
    EXPECT_EQ(p.feed("\n"), (Frames{frame(std::nullopt, "{\"a\":1}")}));
  }
  {
    AiSseParser p;
    EXPECT_EQ(p.feed("event: delta\r\ndata: {\"b\":2}\r\n\r\n"), (Frames{frame("delta", "{\"b\":2}")}));
  }
  {
    AiSseParser p;
    // A trailing CR is held until the next piece shows whether an LF follows.
    EXPECT_TRUE(p.feed("data: x\r").empty());
    EXPECT_EQ(p.feed("\n\n"), (Frames{frame(std::nullopt, "x")}));
  }
}

TEST(AiSseParserTest, LineRules) {
  struct Case {
    std::vector<std::string> pieces;
    Frames frames;
  };
  // Data lines join with newlines and the result is trimmed, so empty data lines vanish at the
  // ends but keep their place between others. Comment, id and retry lines make no frame. A bare
  // line is its own frame at once, trimmed, and drops a pending event name. Open data is flushed
  // at end of input. An event without data is dropped, field names are case-sensitive, and data is
  // not checked as JSON.
  const Case cases[] = {
      {{"data: a\ndata: b\n\n"}, {frame(std::nullopt, "a\nb")}},
      {{"data:  two spaces\n\n"}, {frame(std::nullopt, "two spaces")}},
      {{": comment\nid: 7\nretry: 100\n"}, {}},
      {{": c\ndata: x\nid: 1\n\n"}, {frame(std::nullopt, "x")}},
      {{"{\"a\":1}\n{\"b\":2}\n"}, {frame(std::nullopt, "{\"a\":1}"), frame(std::nullopt, "{\"b\":2}")}},
      {{"event: e\n  {\"a\":1}  \n\n"}, {frame(std::nullopt, "{\"a\":1}")}},
      {{"data: last"}, {frame(std::nullopt, "last")}},
      {{"data: last\n"}, {frame(std::nullopt, "last")}},
      {{"event: lonely\n\n", "data: y\n\n"}, {frame(std::nullopt, "y")}},
      {{""}, {}},
      {{"data:\ndata: z\ndata:\n\n"}, {frame(std::nullopt, "z")}},
      {{"data: a\ndata:\ndata: b\n\n"}, {frame(std::nullopt, "a\n\nb")}},
      {{"Data: x\n\n", "event:x\n", ":\n", "\n"}, {}},
      {{"data: {not json\n\n"}, {frame(std::nullopt, "{not json")}},
  };
  for (const auto& c : cases) {
    AiSseParser p;
    EXPECT_EQ(feedAll(p, c.pieces), c.frames) << c.pieces[0];
  }
}

TEST(AiSseParserTest, SplitAnywhereGivesTheSameFrames) {
  const std::string body =
      "event: a\r\ndata: {\"x\":\"é\"}\r\n\r\n: ping\ndata: 1\ndata: 2\n\n{\"bare\":true}\r\ndata: tail";
  AiSseParser whole;
  const Frames expected = feedAll(whole, {body});
  ASSERT_EQ(expected.size(), 4u);
  // Chunk sizes 1 to 9 split the CRLF pairs and the two-byte é at various points, and all must
  // give the same four frames.
  for (std::size_t step = 1; step <= 9; ++step) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < body.size(); i += step) pieces.push_back(body.substr(i, step));
    AiSseParser p;
    EXPECT_EQ(feedAll(p, pieces), expected) << step;
  }
}

TEST(AiSseParserTest, OverlongLineStopsWithAMessageAndBoundedMemory) {
  AiSseParser p(1024);
  EXPECT_TRUE(p.feed("data: ok\n\n").size() == 1);
  // The single unbroken line passes 1024 bytes and sets an overflow message naming the limit.
  for (int i = 0; i < 100; ++i) p.feed(std::string(100, 'x'));  // no line feed ever
  ASSERT_TRUE(p.overflow().has_value());
  EXPECT_NE(p.overflow()->find("1024 字节"), std::string::npos);
  // Further input is dropped, also complete events.
  EXPECT_TRUE(p.feed("\ndata: late\n\n").empty());
  EXPECT_TRUE(p.flush().empty());

  AiSseParser events(1024);
  // The lines of one event count together, so 200 short data lines pass 1024 bytes.
  for (int i = 0; i < 200; ++i) events.feed("data: " + std::string(10, 'y') + "\n");  // one event, many lines
  EXPECT_TRUE(events.overflow().has_value());

  AiSseParser real;  // the default limit
  const std::string mb(1 << 20, 'z');
  // 17 MiB without a newline exceeds the default limit.
  for (int i = 0; i < 17; ++i) real.feed(mb);
  EXPECT_TRUE(real.overflow().has_value());
}

TEST(AiSseParserTest, JsonObjectsOfFrameData) {
  EXPECT_TRUE(parseJsonObjects("[DONE]").empty());
  EXPECT_TRUE(parseJsonObjects("").empty());
  EXPECT_TRUE(parseJsonObjects(" \n ").empty());
  EXPECT_TRUE(parseJsonObjects("[{\"a\":1}]").empty());
  EXPECT_TRUE(parseJsonObjects("{\"a\":").empty());
  EXPECT_TRUE(parseJsonObjects("{not json").empty());
  const auto one = parseJsonObjects(" {\"a\":1} ");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].stringify(), "{\"a\":1}");
  // Each line is read separately after an optional data: prefix, with CRLF or a lone CR as a
  // break; [DONE] and the bare 5 are skipped.
  const auto two = parseJsonObjects("data: {\"a\":1}\r\ndata:{\"b\":2}\r[DONE]\n5");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].stringify(), "{\"b\":2}");
  // "[", "]" and the line with a trailing comma are not whole objects.
  const auto pretty = parseJsonObjects("[\n{\"a\":1},\n{\"b\":2}\n]");
  ASSERT_EQ(pretty.size(), 1u);  // only the line that is a whole object
  EXPECT_EQ(pretty[0].stringify(), "{\"b\":2}");
}

}  // namespace
}  // namespace velkor::ai
