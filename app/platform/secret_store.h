#pragma once
// Secrets (passcodes, API keys) live in the system secret store, never in settings files.
// Every operation answers once, asynchronously, on the thread that asked; stores report a
// missing secret service as `Unavailable` so callers can say so and keep the value in memory.
// Tests inject `InMemorySecretStore`.

#include <functional>

#include <QHash>
#include <QObject>
#include <QString>

namespace velkor::app {

struct SecretResult {
  enum Status { Ok, NotFound, Unavailable, Failed };
  // What stands in the way when not Ok, as far as the desktop lets us tell.
  enum class Problem { None, NoBus, NoService, NoCollection, Locked, Other };
  Status status = Ok;
  QString value;  // the secret of a successful read
  QString error;  // the service's own text when not Ok
  Problem problem = Problem::None;
};

// The app's own sentence for a failed secret operation: what to install or unlock, with
// the service's text only as a detail. Empty for Ok and NotFound.
QString secretProblemText(const SecretResult& result);

class SecretStore : public QObject {
  Q_OBJECT
 public:
  using Callback = std::function<void(const SecretResult&)>;
  using QObject::QObject;

  virtual void read(const QString& key, Callback done) = 0;
  virtual void write(const QString& key, const QString& value, Callback done) = 0;
  // Removing a secret that does not exist succeeds.
  virtual void remove(const QString& key, Callback done) = 0;
};

// The desktop's Secret Service (or KWallet) through QtKeychain, under one service name.
// There is no plain-text fallback.
class KeychainSecretStore : public SecretStore {
  Q_OBJECT
 public:
  explicit KeychainSecretStore(QString service, QObject* parent = nullptr);
  // The process-wide store under the service name "Velkor".
  static KeychainSecretStore& shared();

  void read(const QString& key, Callback done) override;
  void write(const QString& key, const QString& value, Callback done) override;
  void remove(const QString& key, Callback done) override;

 private:
  QString service_;
};

// Secrets kept for the life of the object. `setAvailable(false)` makes every call answer
// `Unavailable`, as a machine without a secret service does.
class InMemorySecretStore : public SecretStore {
  Q_OBJECT
 public:
  using SecretStore::SecretStore;

  void read(const QString& key, Callback done) override;
  void write(const QString& key, const QString& value, Callback done) override;
  void remove(const QString& key, Callback done) override;

  void setAvailable(bool available) { available_ = available; }
  const QHash<QString, QString>& secrets() const { return secrets_; }

 private:
  void answer(Callback done, SecretResult result);

  bool available_ = true;
  QHash<QString, QString> secrets_;
};

}  // namespace velkor::app
