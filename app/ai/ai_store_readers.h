#pragma once
// The assistant's read views over the app's own stores, read at the moment of each call.
// GUI thread only.

#include "app/ai/ai_app_data_sources.h"

namespace velkor::app {

class Ft8LogStore;
class QsoStore;

class Ft8LogStoreReader final : public Ft8LogReader {
 public:
  explicit Ft8LogStoreReader(const Ft8LogStore& store) : store_(store) {}
  bool isDecoding() const override;
  QList<Ft8LogEntryView> decodes() const override;

 private:
  const Ft8LogStore& store_;
};

class QsoStoreReader final : public QsoLogReader {
 public:
  explicit QsoStoreReader(const QsoStore& store) : store_(store) {}
  QList<QsoEntryView> entries() const override;

 private:
  const QsoStore& store_;
};

// The APRS store is created on the first question about it (it opens APRS.json and the
// passcode), not at start.
class AprsStoreReader final : public AprsReader {
 public:
  bool isConnected() const override;
  QList<AprsStationView> stations() const override;
};

}  // namespace velkor::app
