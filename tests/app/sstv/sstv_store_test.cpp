// The picture store: decoding through the core into the gallery, the index on disk (also a
// damaged one), deleting only its own files, and audio-file import of every kind.
#include "app/sstv/sstv_store.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/sstv/sstv_gallery_model.h"
#include "sstv/sstv_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

namespace {

// Builds an index entry with a fresh UUID, a 320 by 240 size and a default file name from
// sstvFileNameFor; a null fileName takes the default, while given names such as "../x.png" or "."
// are kept as they are. The time is offset by REFERENCE_DATE_UNIX_SECONDS, so record("PD-120",
// 1000) is dated 1000 s past that reference.
SstvImage record(const QString& mode, qint64 secondsSince2001, const QString& fileName = {}) {
  SstvImage r;
  r.id = QUuid::createUuid();
  r.fileName = fileName.isNull() ? sstvFileNameFor(r.id) : fileName;
  r.modeName = mode;
  r.receivedAt = QDateTime::fromSecsSinceEpoch(secondsSince2001 + REFERENCE_DATE_UNIX_SECONDS, Qt::UTC);
  r.width = 320;
  r.height = 240;
  return r;
}

// In a plain event loop, as the app runs it (QTest::qWaitFor sleeps between events).
SstvDecodeOutcome decodeFileAndWait(SstvStore& store, const QString& path) {
  // Empty until the callback runs, which tells "no answer" apart from a real outcome.
  std::optional<SstvDecodeOutcome> got;
  // The receiver the store ties the callback to; it lives until the wait is over.
  QObject context;
  QEventLoop loop;
  store.decodeFile(path, &context, [&](const SstvDecodeOutcome& o) {
    got = o;
    loop.quit();
  });
  // A 60 s guard ends the loop if the callback never comes; the result is then a failure with the
  // text "no answer".
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  return got.value_or(SstvDecodeOutcome{false, {}, QStringLiteral("no answer")});
}

// Answers every decode with the result the test sets, from the event loop.
class FakeAudioDecoder : public AudioFileDecoder {
 public:
  // Copied into the timer's lambda when decode is called, so changing answer later does not change
  // a reply already queued.
  AudioDecodeResult answer;
  // Every path the store passed, in call order.
  QStringList asked;
  // The rate and length arguments are ignored; only the path is recorded.
  void decode(const QString& path, int, double, Done done) override {
    asked.append(path);
    // A zero-delay timer answers on a later turn of the event loop and never inside the decode
    // call itself.
    QTimer::singleShot(0, [answer = answer, done] { done(answer); });
  }
};

// The full path of a file in the app's SSTV fixtures folder.
QString fixture(const char* name) { return QStringLiteral(VELKOR_FIXTURES_DIR "/app/sstv/") + QLatin1String(name); }

}  // namespace

// Checks SstvStore against temporary folders: decoding into files and the index, recovery from a
// damaged or missing index, the file checks before a send, deletion limits, and audio import
// through the built-in WAV reader or a replaceable decoder.
class SstvStoreTest : public QObject {
  Q_OBJECT

  QByteArray robot36_;

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    robot36_ = sstvSignal("Robot 36");
  }

  void savedDecodeGoesFirstIntoFolderAndIndex() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    const SstvImage older = record("PD-120", 1000);
    {
      // An earlier picture already listed.
      writeAll(dir.filePath(older.fileName), "png");
      // The index lists only the older picture, whose file already exists.
      writeAll(dir.filePath("index.json"), sstvIndexJson({older}));
    }
    // A second store opened on the folder after the files are written, so it starts from that
    // index.
    SstvStore reopened(dir.path());
    // The spy is attached after construction, so only the change from the decode is counted.
    QSignalSpy changed(&reopened, &SstvStore::imagesChanged);
    const SstvDecodeOutcome outcome = reopened.decode(robot36_);
    QVERIFY2(outcome.success, qPrintable(outcome.message));
    const SstvImage& r = outcome.image;
    QCOMPARE(r.modeName, QStringLiteral("Robot 36"));
    QCOMPARE(r.width, 320);
    QCOMPARE(r.height, 240);
    // File name example: a UUID of {ab…} is saved as AB….png, uppercase and without braces.
    QCOMPARE(r.fileName, r.id.toString(QUuid::WithoutBraces).toUpper() + ".png");
    QVERIFY(QFile::exists(dir.filePath(r.fileName)));
    QCOMPARE(QImage(dir.filePath(r.fileName)).size(), QSize(320, 240));
    // The new picture goes first, ahead of the older one read from the index.
    QCOMPARE(reopened.images(), (QList<SstvImage>{r, older}));
    // The index on disk is rewritten in the same order as the list.
    QCOMPARE(parseSstvIndex(readAll(reopened.indexPath())).images, (QList<SstvImage>{r, older}));
    // One saved decode emits exactly one imagesChanged.
    QCOMPARE(changed.count(), 1);
    auto* gallery = qobject_cast<SstvGalleryModel*>(reopened.gallery());
    QCOMPARE(gallery->count(), 2);
    QCOMPARE(gallery->data(gallery->index(0), SstvGalleryModel::ModeNameRole).toString(), QStringLiteral("Robot 36"));
  }

  void unsavedDecodeLeavesNoTrace() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    store.setAutoSave(false);
    const SstvDecodeOutcome outcome = store.decode(robot36_);
    QVERIFY(outcome.success);
    // With auto-save off the outcome's image has no file name, and the folder stays empty, with no
    // index file either.
    QVERIFY(outcome.image.fileName.isEmpty());
    QVERIFY(store.images().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
  }

  void failuresCarryTheCoreText() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    // Two bytes are too short for the core; its failure text reaches the outcome unchanged.
    QCOMPARE(store.decode(QByteArray(2, 0)).message, QStringLiteral("音频过短"));
    // Half a second of silence: no VIS header to find.
    const SstvDecodeOutcome silent = store.decode(QByteArray(48000 * 2, 0));
    QVERIFY(!silent.success);
    QVERIFY(!silent.message.isEmpty());
    QVERIFY(store.images().isEmpty());
  }

  void forcedModeReachesTheDecoder() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    store.setAutoSave(false);
    // Without its VIS header the signal decodes only with the mode forced.
    const QByteArray picturePart = robot36_.mid(robot36_.size() - static_cast<qsizetype>(2 * 48000 * 36.0));
    store.setForcedVis(sstvMode("Robot 36")->visCode);
    const SstvDecodeOutcome forced = store.decode(picturePart);
    QVERIFY2(forced.success, qPrintable(forced.message));
    QCOMPARE(forced.image.modeName, QStringLiteral("Robot 36"));
    // The preview path uses the forced mode too, and gives a picture from the same headerless
    // audio.
    QVERIFY(store.previewImage(picturePart).has_value());
  }

  void pixelsBecomeOpaqueRgba() {
    // Worked example: 0x12ABCDEF becomes the bytes AB CD EF FF (the top byte dropped, red, green,
    // blue in order, alpha forced to FF), and 0x000000FF becomes 00 00 FF FF.
    const std::vector<std::int32_t> px{0x12ABCDEF, 0x000000FF};
    const auto image = SstvStore::makeImage(px, 2, 1);
    QVERIFY(image);
    const uchar* b = image->constScanLine(0);
    QCOMPARE((QList<int>{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}),
             (QList<int>{0xAB, 0xCD, 0xEF, 0xFF, 0, 0, 0xFF, 0xFF}));
    // A zero width gives no image; so does 2 by 2, which needs four values where only two are
    // given.
    QVERIFY(!SstvStore::makeImage(px, 0, 1));
    QVERIFY(!SstvStore::makeImage(px, 2, 2));  // fewer pixels than the size
  }

  void indexRoundTrip() {
    // The second entry has quotes in its mode name, to test JSON escaping, and a negative time,
    // before the reference date.
    QList<SstvImage> images{record("PD-120", 123456789), record("Robot 8 B/W \"q\"", -5)};
    // The added 250 ms must survive as the fractional seconds 123456789.25.
    images[0].receivedAt = images[0].receivedAt.addMSecs(250);
    // An empty file name must also come back as empty.
    images[1].fileName.clear();
    const QByteArray json = sstvIndexJson(images);
    // The index is a compact JSON array of objects that begin with their id.
    QVERIFY(json.startsWith("[{\"id\":\""));
    QVERIFY(json.contains("\"receivedAt\":123456789.25,"));
    // No spaces appear other than those inside the mode name, so the JSON is written compact.
    QVERIFY(!json.contains(' ') || json.contains("Robot 8 B/W"));
    const SstvIndexRead read = parseSstvIndex(json);
    QVERIFY(!read.damaged);
    QCOMPARE(read.images, images);
  }

  void damagedIndexKeepsWhatReadsAndLosesNoPicture() {
    QTemporaryDir dir;
    const SstvImage good = record("PD-120", 2000);
    const SstvImage lacksHeight = record("Robot 36", 3000);
    const SstvImage orphan = record("Scottie 1", 1000);
    writeAll(dir.filePath(good.fileName), "png");
    writeAll(dir.filePath(lacksHeight.fileName), "png");
    // A real 16 by 8 image that no index entry names, so its size has to be read from the file.
    QImage(16, 8, QImage::Format_RGB32).save(dir.filePath(orphan.fileName));
    // A file whose name is not the store's own is neither listed nor deleted.
    writeAll(dir.filePath("notes.png"), "not ours");
    QByteArray json = sstvIndexJson({lacksHeight, good});
    // Strips the height from both entries of this two-entry array.
    json.replace(",\"height\":240}", "}");                        // both entries lose their height …
    // Worked example: "[{good}]" loses its "]", then "," and the stripped array without its "["
    // are added, giving [good, lacksHeight without height, good without height].
    json = sstvIndexJson({good}).chopped(1) + "," + json.mid(1);  // … and a good copy comes first
    writeAll(dir.filePath("index.json"), json);

    SstvStore store(dir.path());
    const QList<SstvImage> images = store.images();
    // Newest first: the pictures the index lost by their file times (today), then the
    // readable entry from 2001.
    QCOMPARE(images.size(), 3);
    // The good entry is dated in 2001, older than the file times used for the other two, so it
    // comes last.
    QCOMPARE(images[2], good);
    // The orphan and the entry without height both take their file times, so their relative order
    // is not fixed and is found at run time.
    QVERIFY(images[0].receivedAt >= images[1].receivedAt);
    const bool orphanFirst = images[0].id == orphan.id;
    const SstvImage& adopted = images[orphanFirst ? 0 : 1];
    QCOMPARE(images[orphanFirst ? 1 : 0].id, lacksHeight.id);
    QCOMPARE(adopted.id, orphan.id);
    // An adopted file gets the unknown-mode label and its size from the image itself.
    QCOMPARE(adopted.modeName, QStringLiteral("未知模式"));
    QCOMPARE(QSize(adopted.width, adopted.height), QSize(16, 8));
    // The damaged index is moved aside byte for byte under a name that begins with
    // index.json.damaged-.
    const QStringList aside = QDir(dir.path()).entryList({"index.json.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(dir.filePath(aside[0])), json);
    // The rewritten index matches the recovered list.
    QCOMPARE(parseSstvIndex(readAll(store.indexPath())).images, images);
    // No picture file is deleted in the recovery, nor the foreign notes.png.
    for (const SstvImage& i : {good, lacksHeight, orphan}) QVERIFY(QFile::exists(dir.filePath(i.fileName)));
    QVERIFY(QFile::exists(dir.filePath("notes.png")));
  }

  void unreadableIndexIsSetAsideToo_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not JSON") << QByteArray("{[ garbage");
    QTest::newRow("an object") << QByteArray("{\"id\":1}");
    QTest::newRow("empty file") << QByteArray();
  }
  // Each unreadable form is set aside exactly once, and the orphan picture is still listed from
  // its file.
  void unreadableIndexIsSetAsideToo() {
    QFETCH(QByteArray, json);
    QTemporaryDir dir;
    const SstvImage orphan = record("PD-120", 10);
    writeAll(dir.filePath(orphan.fileName), "png");
    writeAll(dir.filePath("index.json"), json);
    SstvStore store(dir.path());
    QCOMPARE(store.images().size(), 1);
    QCOMPARE(store.images()[0].id, orphan.id);
    QCOMPARE(QDir(dir.path()).entryList({"index.json.damaged-*"}).size(), 1);
  }

  // Every picture file of the folder is listed, newest first, whatever became of the
  // index: from its entry where it has one, else from the file's time.
  void everyPictureIsListedWhateverBecameOfTheIndex_data() {
    QTest::addColumn<QString>("index");
    QTest::newRow("index lacks one picture") << "lacks one";
    QTest::newRow("index deleted") << "deleted";
    QTest::newRow("a folder in place of the index") << "folder";
  }
  void everyPictureIsListedWhateverBecameOfTheIndex() {
    QFETCH(QString, index);
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<SstvImage> sent;
    // Created 3, 1 and 2 hours ago, so newest first is sent[1], sent[2], sent[0], matching
    // newestFirst {1, 2, 0}.
    for (int hoursAgo : {3, 1, 2}) {
      SstvImage r = record("PD-120", 0);
      r.receivedAt = now.addSecs(-3600 * hoursAgo);
      r.width = 16;
      r.height = 8;
      QImage(16, 8, QImage::Format_RGB32).save(dir.filePath(r.fileName));
      QFile f(dir.filePath(r.fileName));
      QVERIFY(f.open(QIODevice::ReadWrite));
      // The modification time is set to receivedAt, so a listing that falls back on the file time
      // gets the same moment.
      QVERIFY(f.setFileTime(r.receivedAt, QFileDevice::FileModificationTime));
      sent.append(r);
    }
    // This index lists sent[2] and sent[0] but not sent[1].
    if (index == "lacks one") writeAll(dir.filePath("index.json"), sstvIndexJson({sent[2], sent[0]}));
    // A folder named index.json takes the index's place in the folder.
    if (index == "folder") QVERIFY(QDir(dir.path()).mkdir("index.json"));
    SstvStore store(dir.path());
    const QList<SstvImage> images = store.images();
    QCOMPARE(images.size(), 3);
    const int newestFirst[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(images[i].id, sent[newestFirst[i]].id);
      // Compared in whole seconds, since the time may come from the file.
      QCOMPARE(images[i].receivedAt.toSecsSinceEpoch(), sent[newestFirst[i]].receivedAt.toSecsSinceEpoch());
      // hasPicture takes the id in QUuid::toString form, with braces.
      QVERIFY(store.hasPicture(images[i].id.toString()));
    }
    QCOMPARE(store.gallery()->rowCount(), 3);
    if (index == "folder") {
      QVERIFY(QFileInfo(store.indexPath()).isDir());  // left alone
    } else {
      // In the other cases the index is rewritten to the full listing.
      QCOMPARE(parseSstvIndex(readAll(store.indexPath())).images, images);
    }
  }

  // A picture file that is gone or does not read is listed as such and cannot be sent.
  void unreadablePictureIsShownAsSuchAndNotSent() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    const SstvImage damaged = store.decode(robot36_).image;
    const SstvImage gone = store.decode(robot36_).image;
    // Empty while the saved file still reads.
    QVERIFY(store.pictureProblem(damaged).isEmpty());
    QByteArray png = readAll(store.pathOf(damaged));
    png.truncate(png.size() / 2);  // a sound header, the picture cut short
    writeAll(store.pathOf(damaged), png);
    QFile::remove(store.pathOf(gone));
    QCOMPARE(store.pictureProblem(damaged.id.toString()), QStringLiteral("图片已损坏，无法读取"));
    QCOMPARE(store.pictureProblem(gone.id.toString()), QStringLiteral("图片已丢失"));
    for (const SstvImage& r : {damaged, gone}) {
      QVERIFY(!store.hasPicture(r.id.toString()));
      // A gone or unreadable picture yields no file URL, cannot be handed to transmit, and leaves
      // the transmit slot empty.
      QVERIFY(store.fileUrlOf(r.id.toString()).isEmpty());
      QVERIFY(!store.handToTransmit(r.id.toString()));
      QVERIFY(!store.takeTxSourceImage());
    }
    SstvGalleryModel* gallery = store.gallery();
    // Both records stay in the gallery, marked as having no picture and no URL.
    QCOMPARE(gallery->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
      const QModelIndex i = gallery->index(row);
      QVERIFY(!gallery->data(i, SstvGalleryModel::HasPictureRole).toBool());
      QVERIFY(gallery->data(i, SstvGalleryModel::PictureUrlRole).toUrl().isEmpty());
    }
    // Row 0 is the picture decoded second, since the list is newest first.
    QCOMPARE(gallery->data(gallery->index(0), SstvGalleryModel::PictureProblemRole).toString(),
             QStringLiteral("图片已丢失"));
    QCOMPARE(gallery->data(gallery->index(1), SstvGalleryModel::PictureProblemRole).toString(),
             QStringLiteral("图片已损坏，无法读取"));
  }

  void deleteTouchesOnlyItsOwnFiles() {
    QTemporaryDir root;
    // The store gets its own subfolder, so the "../x.png" entry points at a file outside it.
    QDir(root.path()).mkdir("SSTV");
    const QString dir = root.filePath("SSTV");
    writeAll(root.filePath("x.png"), "someone else's");
    const SstvImage ours = record("PD-120", 30);
    const SstvImage escaping = record("PD-120", 20, "../x.png");
    const SstvImage gone = record("PD-120", 10);
    // The entry named "." points at the store's folder itself.
    const SstvImage folder = record("PD-120", 5, ".");
    writeAll(dir + "/" + ours.fileName, "png");
    writeAll(dir + "/index.json", sstvIndexJson({ours, escaping, gone, folder}));
    SstvStore store(dir);
    QCOMPARE(store.images().size(), 4);
    // A name that leads outside the folder gives no path and no URL.
    QVERIFY(store.pathOf(escaping).isEmpty());
    QVERIFY(store.fileUrlOf(escaping.id.toString()).isEmpty());
    // Each record leaves the list, but only ours has its file deleted: the outside file and the
    // folder stay, and gone has no file.
    for (const SstvImage& r : {escaping, gone, folder, ours}) store.remove(r);
    QVERIFY(store.images().isEmpty());
    QCOMPARE(readAll(root.filePath("x.png")), QByteArray("someone else's"));
    QVERIFY(QDir(dir).exists());
    QVERIFY(!QFile::exists(dir + "/" + ours.fileName));
    // With every record removed, the index file becomes an empty JSON array.
    QCOMPARE(readAll(store.indexPath()), QByteArray("[]"));
  }

  void handOverToTransmit() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    const SstvImage r = store.decode(robot36_).image;
    // Handing over reads the file into the transmit slot, which takeTxSourceImage returns.
    QVERIFY(store.handToTransmit(r.id.toString()));
    const auto taken = store.takeTxSourceImage();
    QVERIFY(taken);
    QCOMPARE(taken->size(), QSize(320, 240));
    QVERIFY(!store.takeTxSourceImage());  // taking clears the slot
    // With the file gone, the handover fails and the slot stays empty.
    QFile::remove(store.pathOf(r));
    QVERIFY(!store.handToTransmit(r.id.toString()));
    QVERIFY(!store.takeTxSourceImage());
  }

  void importsAudioFiles_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("othersInverted");
    QTest::newRow("mono at the codec rate") << 48000.0 << 1 << false;
    QTest::newRow("stereo at the codec rate") << 48000.0 << 2 << false;
    QTest::newRow("mono 44.1 kHz") << 44100.0 << 1 << false;
    QTest::newRow("stereo 22.05 kHz") << 22050.0 << 2 << false;
    // Averaged, the two channels would cancel: channel 0 alone is read.
    QTest::newRow("stereo, right channel inverted") << 48000.0 << 2 << true;
  }
  void importsAudioFiles() {
    QFETCH(double, rate);
    QFETCH(int, channels);
    QFETCH(bool, othersInverted);
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    // Rate, channel count and the inverted right channel vary per row; the decode must find Robot
    // 36 in each.
    writeWavFile(dir.filePath("in.wav"), robot36_, rate, channels, othersInverted);
    const SstvDecodeOutcome outcome = decodeFileAndWait(store, dir.filePath("in.wav"));
    QVERIFY2(outcome.success, qPrintable(outcome.message));
    QCOMPARE(outcome.image.modeName, QStringLiteral("Robot 36"));
  }

  // A Robot 36 signal from an independent generator, compressed by ffmpeg, through the
  // system's decoder into the gallery.
  void importsCompressedAudio_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("MP3") << fixture("robot36.mp3");
    QTest::newRow("M4A (AAC)") << fixture("robot36.m4a");
  }
  void importsCompressedAudio() {
    QFETCH(QString, file);
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    const SstvDecodeOutcome outcome = decodeFileAndWait(store, file);
    QVERIFY2(outcome.success, qPrintable(outcome.message));
    QCOMPARE(outcome.image.modeName, QStringLiteral("Robot 36"));
    // The compressed import is saved like any decode, file and entry included.
    QCOMPARE(store.images().size(), 1);
    QVERIFY(QFile::exists(store.pathOf(outcome.image)));
  }

  void otherFormatsGoToTheDecoderOnly() {
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    auto fake = std::make_shared<FakeAudioDecoder>();
    // The fake replaces the store's decoder for formats other than WAV.
    store.setAudioFileDecoder(fake);
    const QString wav = dir.filePath("in.wav"), other = dir.filePath("in.m4a"), adpcm = fixture("adpcm.wav");
    writeWavFile(wav, robot36_, 48000, 1);
    writeAll(other, QByteArray(64, 'x'));
    // A WAV file never reaches it.
    QVERIFY(decodeFileAndWait(store, wav).success);
    QVERIFY(fake->asked.isEmpty());
    // Its samples, at its rate, go to the SSTV decoder.
    fake->answer = {DecodedAudio{SstvAudio::resample(floatsOf(robot36_), 48000, 44100), 44100}, {}, false};
    const SstvDecodeOutcome decoded = decodeFileAndWait(store, other);
    QVERIFY2(decoded.success, qPrintable(decoded.message));
    QCOMPARE(decoded.image.modeName, QStringLiteral("Robot 36"));
    QCOMPARE(fake->asked, QStringList{other});
    // Its reasons, the length limit in the store's words, and more samples than the
    // limit even when the decoder let them through.
    fake->answer = {std::nullopt, QStringLiteral("原因"), false};
    QCOMPARE(decodeFileAndWait(store, other).message, QStringLiteral("无法读取音频文件：原因"));
    const QString tooLong = QStringLiteral("无法读取音频文件：音频过长（超过 20 分钟），请截取包含图像的一段再解码");
    fake->answer = {std::nullopt, QStringLiteral("音频过长"), true};
    QCOMPARE(decodeFileAndWait(store, other).message, tooLong);
    // Worked example: 21 min at 100 Hz is 126000 samples, past the 20-minute cap although the fake
    // did not flag the length.
    fake->answer = {DecodedAudio{std::vector<float>(21 * 60 * 100), 100}, {}, false};
    QCOMPARE(decodeFileAndWait(store, other).message, tooLong);
    // A WAV encoding our reader does not take is tried there too; when that fails as well,
    // the reader's reason is the one given.
    fake->answer = {std::nullopt, QStringLiteral("原因"), false};
    // The fixture's WAV encoding is one the built-in reader refuses; after the fake also fails,
    // the reader's reason is the one given.
    QCOMPARE(decodeFileAndWait(store, adpcm).message,
             QStringLiteral("无法读取音频文件：不支持的 WAV 编码（格式 17，4 位）"));
    QCOMPARE(fake->asked.last(), adpcm);
    // Two saved pictures: the plain WAV and the fake's 44.1 kHz answer.
    QCOMPARE(store.images().size(), 2);
  }

  void anAnswerAfterItsScreenIsGoneIsDropped() {
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    auto fake = std::make_shared<FakeAudioDecoder>();
    store.setAudioFileDecoder(fake);
    writeAll(dir.filePath("in.mp3"), QByteArray(64, 'x'));
    fake->answer = {DecodedAudio{floatsOf(robot36_), 48000}, {}, false};
    bool answered = false;
    auto context = std::make_unique<QObject>();
    // The callback is tied to context, which is destroyed below while the fake's answer is still
    // queued.
    store.decodeFile(dir.filePath("in.mp3"), context.get(), [&](const SstvDecodeOutcome&) { answered = true; });
    QTRY_COMPARE(fake->asked.size(), 1);
    context.reset();
    velkor::test::finishBackgroundWork();  // the decoder's answer, and any decode it started
    // Once context is gone, the callback never runs.
    QVERIFY(!answered);
  }

  void refusesFilesItCannotRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // "-" marks the row where no file is written at all.
    QTest::newRow("missing") << QByteArray("-") << "无法读取音频文件：无法打开文件";
    QTest::newRow("text") << QByteArray("just text") << "无法读取音频文件：不是可识别的音频文件";
    // 24 bytes: the PNG signature followed by digits, an image and not audio.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << "无法读取音频文件：不是音频文件";
    QTest::newRow("empty") << QByteArray() << "无法读取音频文件：文件为空";
    // A WAV file cut after 30 bytes, in the middle of its format header.
    QTest::newRow("truncated WAV") << wavData(QByteArray(100, 0), 8000).left(30)
                                   << "无法读取音频文件：WAV 文件格式信息不完整";
    QFile cut(fixture("robot36_cut.m4a"));
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QTest::newRow("M4A cut short")
        << cut.readAll()
        << "无法读取音频文件：无法解码此 M4A/AAC 文件：文件可能已损坏，或本机缺少该格式的解码器（可安装 GStreamer "
           "插件，或改用 WAV 文件）";
    // 21 minutes of 8-bit audio at 100 Hz: small, yet past the longest recording.
    QByteArray longWav = wavData(QByteArray(21 * 60 * 100 * 2, 0), 100);
    QTest::newRow("too long") << longWav << "无法读取音频文件：音频过长（超过 20 分钟），请截取包含图像的一段再解码";
  }
  void refusesFilesItCannotRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    const QString path = dir.filePath("in.wav");
    // The file is written for every row but "missing".
    if (bytes != "-") writeAll(path, bytes);
    const SstvDecodeOutcome outcome = decodeFileAndWait(store, path);
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.message, message);
    // A refused file adds nothing to the store.
    QVERIFY(store.images().isEmpty());
  }
};

QTEST_GUILESS_MAIN(SstvStoreTest)
#include "sstv_store_test.moc"
