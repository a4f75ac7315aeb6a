// What the chat screen draws: satellite cards read from tool results, and answers split
// into prose and fenced code with their inline Markdown.
#include <QSignalSpy>
#include <QtTest>

#include "app/ai/ai_chat_model.h"
#include "app/ai/chat_message_vm.h"
#include "app/ai/markdown_lite.h"

using namespace velkor::app;
using Kind = MarkdownSegment::Kind;

// Declares the segment list as a Qt metatype so QTest::addColumn and QFETCH can carry it as a
// column in segments_data.
Q_DECLARE_METATYPE(QList<MarkdownSegment>)

class AiViewModelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row is text that is empty, not JSON at all, or JSON whose top level is not an object.
  void cardsWithoutCard_data() {
    QTest::addColumn<QString>("json");
    for (const char* text : {"", "[]", "42", "{oops", "null"}) QTest::newRow(text) << QString(text);
  }
  void cardsWithoutCard() {
    QFETCH(QString, json);
    // None of these gives a card; cardMembers shows that any object, even an empty one, does.
    QVERIFY(!SatelliteCardVM::parse(json));
  }

  void cardMembers() {
    // An empty object parses, and every member keeps the default of a value-initialised card,
    // which the comparison checks member by member through operator==.
    const auto empty = SatelliteCardVM::parse("{}");
    QVERIFY(empty);
    QCOMPARE(*empty, SatelliteCardVM{});

    // The pass and radios here drive the display strings checked below; the five radios mix a full
    // entry, an empty mode with a null uplink, and three with only a mode.
    const auto card = SatelliteCardVM::parse(
        R"j({"name":"ISS (ZARYA)","norad":25544,"modes":["FM","APRS"],"amsat_status":"Heard",)j"
        R"j("pass":{"aos":"2026-12-14T20:00:00Z","in_pass":false,"max_elevation":44.6,"aos_azimuth":120},)j"
        R"j("radios":[{"name":"a","mode":"FM","downlink_hz":437800000,"uplink_hz":145990000},)j"
        R"j({"mode":"","downlink_hz":145825000,"uplink_hz":null},{"mode":"B"},{"mode":"C"},{"mode":"D"}]})j");
    QVERIFY(card);
    QCOMPARE(card->norad, qint64(25544));
    QCOMPARE(card->modes, QStringList({"FM", "APRS"}));
    QCOMPARE(card->radios.size(), 5);
    // A null uplink is stored as zero, which the radio line later prints as a dash.
    QCOMPARE(card->radios[1].uplinkHz, qint64(0));
    const QVariantMap shown = card->toVariant();
    QCOMPARE(shown.value("noradText").toString(), QString("#25544"));
    QCOMPARE(shown.value("modesText").toString(), QString("FM · APRS"));
    // The aos string passes through as written, while max_elevation 44.6 is shown rounded to 45°.
    QCOMPARE(shown.value("passText").toString(), QString("下一次 AOS 2026-12-14T20:00:00Z · 最大仰角 45°"));
    // Only the first three of the five radios become lines; 437800000 Hz prints as 437.8000 MHz
    // with four decimals, an empty mode or a zero or missing frequency prints as a dash, and the
    // radio's own name is not shown.
    QCOMPARE(shown.value("radioLines").toStringList(),
             QStringList({"FM  ↓437.8000 MHz ↑145.9900 MHz", "—  ↓145.8250 MHz ↑—", "B  ↓— ↑—"}));

    // Wrong types take their defaults; one non-object radio drops them all.
    const auto odd =
        SatelliteCardVM::parse(R"j({"norad":"25544","pass":[],"radios":[{"mode":"FM"},3],"modes":["FM",1]})j");
    // A JSON string "25544" is not taken as a number, so norad falls back to zero.
    QVERIFY(odd);
    QCOMPARE(odd->norad, qint64(0));
    // A pass given as an array yields no pass at all rather than an empty one.
    QVERIFY(!odd->pass);
    QVERIFY(odd->radios.isEmpty());
    // As with the radios, one number among the modes empties the whole list instead of keeping
    // "FM".
    QVERIFY(odd->modes.isEmpty());
    // An empty pass object still yields a pass; the text keeps its fixed words around the missing
    // values, giving the double space and 0°.
    const auto bare = SatelliteCardVM::parse(R"j({"pass":{}})j");
    QCOMPARE(bare->pass->aos, QString());
    QVERIFY(!bare->pass->inPass);
    QCOMPARE(bare->toVariant().value("passText").toString(), QString("下一次 AOS  · 最大仰角 0°"));
  }

  void segments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<MarkdownSegment>>("expected");
    // Each line keeps its newline, the last one included, so "a\nb" comes back as "a\nb\n".
    QTest::newRow("prose") << "a\nb" << QList<MarkdownSegment>{{Kind::Prose, "a\nb\n"}};
    QTest::newRow("empty") << "" << QList<MarkdownSegment>{{Kind::Prose, "\n"}};
    // A lone fence and an empty fenced block come back as the raw text in one prose segment, with
    // no newline added.
    QTest::newRow("only a fence") << "```" << QList<MarkdownSegment>{{Kind::Prose, "```"}};
    QTest::newRow("empty block") << "```\n```" << QList<MarkdownSegment>{{Kind::Prose, "```\n```"}};
    // The fence lines and their language word appear in neither segment; the text between them
    // becomes code.
    QTest::newRow("prose, code, prose") << "看：\n```python\nx = 1\ny = 2\n```\n完"
                                        << QList<MarkdownSegment>{{Kind::Prose, "看：\n"},
                                                                  {Kind::Code, "x = 1\ny = 2\n"},
                                                                  {Kind::Prose, "完\n"}};
    // Spaces or a tab before the backticks still make a fence.
    QTest::newRow("indented fences") << "  ```\ncode\n\t```" << QList<MarkdownSegment>{{Kind::Code, "code\n"}};
    // Text before the backticks on the same line keeps the line as prose.
    QTest::newRow("text before backticks") << "x ```\ny" << QList<MarkdownSegment>{{Kind::Prose, "x ```\ny\n"}};
    // Four backticks open a fence too; with no closing fence, everything after it is code.
    QTest::newRow("four backticks") << "````\nc" << QList<MarkdownSegment>{{Kind::Code, "c\n"}};
    QTest::newRow("unterminated") << "a\n```\nb\nc"
                                  << QList<MarkdownSegment>{{Kind::Prose, "a\n"}, {Kind::Code, "b\nc\n"}};
    // Lines split only on LF, so the CR stays inside the prose.
    QTest::newRow("CR LF not split") << "a\r\nb" << QList<MarkdownSegment>{{Kind::Prose, "a\r\nb\n"}};
  }
  void segments() {
    QFETCH(QString, text);
    QFETCH(QList<MarkdownSegment>, expected);
    QCOMPARE(markdownSegments(text), expected);
  }

  // A growing answer changes only its last block; earlier paragraphs keep their layout.
  void blocksGrowAtTheEnd() {
    // A blank line parts paragraphs, so the first text gives two rows.
    MarkdownBlocks blocks;
    blocks.setCodeBackground("#eee");
    blocks.setText("第一段\n\n第二");
    QCOMPARE(blocks.rowCount(), 2);
    // The spies start after the first text, so they count only what growing it emits.
    QSignalSpy changed(&blocks, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&blocks, &QAbstractItemModel::rowsInserted);
    blocks.setText("第一段\n\n第二段\n```\ncode");
    // Only row 1, the paragraph that grew, reports a change; row 0 emits nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toModelIndex().row(), 1);
    // The unclosed fence adds one code row whose content has neither fence nor trailing newline.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(blocks.blocks(), QList<MarkdownBlocks::Block>({{false, "第一段"}, {false, "第二段"}, {true, "code"}}));
    blocks.setText("");
    QCOMPARE(blocks.rowCount(), 0);
  }

  // Growing piece by piece, the kept blocks are always those of the whole text made anew:
  // fences opening and closing, paragraphs, spans cut mid-marker, CR LF line ends.
  void growingTextKeepsTheSameBlocks() {
    // The answer mixes bold, a code span, a link, three blank lines, a fence with a blank line
    // inside, CR LF and an indented fence left open, so prefixes cut each of them mid-way.
    const QString answer = QStringLiteral(
        "先看 **频率**：\n\n下行 `437.800` MHz，见 [AMSAT](https://www.amsat.org)。\n\n\n"
        "```python\nx = 1\n\ny = 2\n```\n*完*\r\n第二行\n\n  ```\n未闭合 `代码`\n\n末尾");
    MarkdownBlocks blocks;
    blocks.setCodeBackground("#eee");
    // Every prefix is checked, from the empty text to the whole answer.
    for (qsizetype n = 0; n <= answer.size(); ++n) {
      blocks.setText(answer.left(n));
      QCOMPARE(blocks.blocks(), MarkdownBlocks::blocksOf(answer.left(n), "#eee"));
    }
    // Changing the code background alone rebuilds the blocks to match the whole text rendered with
    // the new colour.
    blocks.setCodeBackground("#222");
    QCOMPARE(blocks.blocks(), MarkdownBlocks::blocksOf(answer, "#222"));
  }

  // Blocks over a row of the chat model follow that row's text as it streams in, and
  // nothing else.
  void blocksFollowAChatRow() {
    ChatMessagesModel rows;
    // The assistant row starts with no text, so HasTextRole is false and the blocks start with no
    // rows.
    rows.append({"q", ChatMessageVM::Role::User, "问题", {}, {}, false, std::nullopt, false});
    rows.append({"a", ChatMessageVM::Role::Assistant, {}, {}, {}, false, std::nullopt, true});
    QCOMPARE(rows.data(rows.index(1), ChatMessagesModel::HasTextRole).toBool(), false);
    MarkdownBlocks blocks;
    blocks.setRows(&rows);
    blocks.setRow(1);
    QCOMPARE(blocks.rowCount(), 0);
    // The test flushes after each append before checking, so the blocks see the row's text only
    // after flushText.
    rows.appendText(1, "第一段\n\n第");
    rows.flushText();
    QCOMPARE(rows.data(rows.index(1), ChatMessagesModel::HasTextRole).toBool(), true);
    QCOMPARE(blocks.text(), QString("第一段\n\n第"));
    QSignalSpy changed(&blocks, &QAbstractItemModel::dataChanged);
    // Changing another row's text must not reach these blocks.
    rows.update(0, {"q", ChatMessageVM::Role::User, "别的", {}, {}, false, std::nullopt, false});
    QCOMPARE(changed.count(), 0);
    rows.appendText(1, "二段");
    rows.flushText();
    QCOMPARE(blocks.blocks(), QList<MarkdownBlocks::Block>({{false, "第一段"}, {false, "第二段"}}));
    // The question row goes; the answer is now row 0, as the screen's delegate says.
    rows.removeAt(0);
    // After the removal the test points the blocks at the answer's new index itself.
    blocks.setRow(0);
    QCOMPARE(blocks.text(), QString("第一段\n\n第二段"));
  }

  void inlineMarkdown_data() {
    QTest::addColumn<QString>("prose");
    QTest::addColumn<QString>("html");
    QTest::newRow("strong and em") << "**重要** 和 *斜体*"
                                   << "<b>重要</b> 和 <i>斜体</i>";
    // Code spans take the background passed in, and their text is HTML-escaped.
    QTest::newRow("code span escapes") << "`a<b>`"
                                       << "<code style=\"background-color:#eee\">a&lt;b&gt;</code>";
    QTest::newRow("link") << "[AMSAT](https://amsat.org)"
                          << "<a href=\"https://amsat.org\">AMSAT</a>";
    // A javascript: address is not turned into a link; the Markdown stays as written.
    QTest::newRow("script link stays text") << "[x](javascript:alert(1))"
                                            << "[x](javascript:alert(1))";
    QTest::newRow("unclosed") << "**半"
                              << "**半";
    // Headings and list markers are not converted; each line end becomes <br>.
    QTest::newRow("block syntax as written") << "# 标题\n- 项"
                                             << "# 标题<br>- 项";
    QTest::newRow("html escaped") << "<img src=x>"
                                  << "&lt;img src=x&gt;";
    QTest::newRow("remote image html stays text") << "<img src=\"http://127.0.0.1:1/a.png\">"
                                                  << "&lt;img src=&quot;http://127.0.0.1:1/a.png&quot;&gt;";
    // Image syntax renders as a plain link after a literal "!", so no image is fetched.
    QTest::newRow("markdown image is a link, never an image") << "![图](http://127.0.0.1:1/a.png)"
                                                              << "!<a href=\"http://127.0.0.1:1/a.png\">图</a>";
    // Quotes and angle brackets in an address are escaped inside the href.
    QTest::newRow("quote in a link address escaped") << "[x](http://a/\"><img src=y>)"
                                                     << "<a href=\"http://a/&quot;&gt;&lt;img src=y&gt;\">x</a>";
    // An underscore inside a word never starts emphasis, while a star does (see "a*b*c").
    QTest::newRow("underscore inside a word") << "get_satellite_passes 与 _强调_"
                                              << "get_satellite_passes 与 <i>强调</i>";
    QTest::newRow("underscore em ends at a word end") << "_a_b_"
                                                      << "<i>a_b</i>";
    QTest::newRow("star inside a word still em") << "a*b*c"
                                                 << "a<i>b</i>c";
    // The inner link wins; the outer brackets stay as text.
    QTest::newRow("link text has no nested link") << "[[a](http://x)](http://y)"
                                                  << "<a href=\"http://x\">[a</a>](http://y)";
    QTest::newRow("strong inside link") << "[**a**](http://x)"
                                        << "<a href=\"http://x\"><b>a</b></a>";
    QTest::newRow("link across a line end stays text") << "[a](http://x\n)"
                                                       << "[a](http://x<br>)";
    // Two thousand unmatched brackets come back unchanged.
    QTest::newRow("many open brackets") << QString(2000, QChar('[')) << QString(2000, QChar('['));
  }
  void inlineMarkdown() {
    QFETCH(QString, prose);
    QFETCH(QString, html);
    QCOMPARE(inlineMarkdownToHtml(prose, "#eee"), html);
  }

  // Links carry the colour the screen gives them, readable in either theme; runs of blank
  // lines keep their extra breaks.
  void blocksKeepBreaksAndColourLinks() {
    // A third argument gives each link an inline colour style.
    QCOMPARE(inlineMarkdownToHtml("[AMSAT](https://amsat.org)", "#eee", "#0a84ff"),
             QString("<a href=\"https://amsat.org\" style=\"color:#0a84ff\">AMSAT</a>"));
    // One blank line only parts paragraphs; in the four newlines before c, the two extra blank
    // lines become two <br>, and trailing blank lines add nothing.
    QCOMPARE(MarkdownBlocks::blocksOf("a\n\nb\n\n\n\nc\n\n\n", "#eee"),
             QList<MarkdownBlocks::Block>({{false, "a"}, {false, "b"}, {false, "<br><br>c"}}));
    MarkdownBlocks blocks;
    blocks.setText("[x](http://x)");
    QSignalSpy changed(&blocks, &QAbstractItemModel::dataChanged);
    blocks.setLinkColor("#123456");
    // Setting a link colour re-renders the existing block and emits one change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(blocks.blocks().first().content, QString("<a href=\"http://x\" style=\"color:#123456\">x</a>"));
  }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AiViewModelsTest)
#include "ai_view_models_test.moc"
