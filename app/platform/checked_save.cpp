#include "app/platform/checked_save.h"

#include <QSaveFile>

namespace velkor::app {

namespace {

// Hands the writer's bytes on whole. A write the system takes only in part (the disk filled
// up on the way) is given the rest again, so that the second try fails with the system's
// reason in the file's error state; and the failure is remembered even when the writer
// itself does not look at what its writes returned.
class WholeWrites : public QIODevice {
 public:
  explicit WholeWrites(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  bool failed() const { return failed_; }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    for (qint64 done = 0; done < len;) {
      const qint64 n = file_.write(data + done, len - done);
      if (n <= 0) {
        failed_ = true;
        return -1;
      }
      done += n;
    }
    return len;
  }

 private:
  QSaveFile& file_;
  bool failed_ = false;
};

SaveResult failed(QSaveFile& file) {
  // A writer that gave up without a device error (an encoder refusing its input) still fails.
  const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("写入未完成");
  file.cancelWriting();
  return {why};
}

}  // namespace

SaveResult saveFile(const QString& path, const QByteArray& bytes) {
  return saveFile(path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}

SaveResult saveFile(const QString& path, const SaveWriter& write) {
  if (path.isEmpty()) return {QStringLiteral("没有文件路径")};
  QSaveFile file(path);
  // Unbuffered: a write the disk refuses fails at once, with the system's reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return {file.errorString()};
  WholeWrites out(file);
  const bool written = write(out) && !out.failed();
  // Should bytes still sit in a buffer, their failure at the flush is what commit() misses.
  if (!written || !file.flush() || file.error() != QFileDevice::NoError) return failed(file);
  if (!file.commit()) return {file.errorString()};
  return {};
}

}  // namespace velkor::app
