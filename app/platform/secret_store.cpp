/*
 * Implements the secret stores over QtKeychain and over an in-memory hash. The keychain store
 * creates one job per call, and run() attaches the completion handler. resultOf maps the job's
 * error to a status and, for real failures, asks diagnose() on the session bus what is wrong. A
 * fill step copies the read value only on success. secretProblemText later turns that status and
 * problem into the user-facing sentence. The memory store answers through a zero-delay timer, so
 * its callbacks also come after the call returns.
 */
#include "app/platform/secret_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace velkor::app {

namespace {

constexpr auto SECRETS_SERVICE = "org.freedesktop.secrets";
constexpr auto SECRETS_PATH = "/org/freedesktop/secrets";
constexpr int DIAGNOSIS_TIMEOUT_MS = 2000;  // per question to the bus, only after a failure

// Asks the session bus why the keyring failed: no bus, no Secret Service, no default
// ("login") collection, or a locked one. Called only once a job has failed.
SecretResult::Problem diagnose(QKeychain::Error error) {
  using Problem = SecretResult::Problem;
  // Each check narrows the cause in turn: the bus, then the service (running or startable on
  // demand), then the default alias, then that collection's Locked property.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Problem::NoBus;
  QDBusConnectionInterface* names = bus.interface();
  const bool running = names && names->isServiceRegistered(SECRETS_SERVICE).value();
  const bool activatable =
      names &&
      names->call(QStringLiteral("ListActivatableNames")).arguments().value(0).toStringList().contains(SECRETS_SERVICE);
  if (!running && !activatable) return Problem::NoService;
  QDBusMessage alias =
      QDBusMessage::createMethodCall(SECRETS_SERVICE, SECRETS_PATH, "org.freedesktop.Secret.Service", "ReadAlias");
  alias << QStringLiteral("default");
  const QDBusMessage answer = bus.call(alias, QDBus::Block, DIAGNOSIS_TIMEOUT_MS);
  if (answer.type() != QDBusMessage::ReplyMessage) return Problem::Other;
  const QString collection = qvariant_cast<QDBusObjectPath>(answer.arguments().value(0)).path();
  // An empty or root path means no collection is set as the default.
  if (collection.isEmpty() || collection == QStringLiteral("/")) return Problem::NoCollection;
  QDBusInterface properties(SECRETS_SERVICE, collection, "org.freedesktop.DBus.Properties", bus);
  properties.setTimeout(DIAGNOSIS_TIMEOUT_MS);
  const QDBusMessage locked = properties.call(
      QStringLiteral("Get"), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"));
  // When the Get call fails, its reply has no arguments and the value reads as false. The result
  // then falls to Other unless the job reported a denial.
  const bool isLocked = qvariant_cast<QDBusVariant>(locked.arguments().value(0)).variant().toBool();
  if (isLocked || error == QKeychain::AccessDeniedByUser) return Problem::Locked;
  return Problem::Other;
}

SecretResult resultOf(const QKeychain::Job& job) {
  SecretResult r;
  switch (job.error()) {
    case QKeychain::NoError: r.status = SecretResult::Ok; break;
    case QKeychain::EntryNotFound: r.status = SecretResult::NotFound; break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: r.status = SecretResult::Unavailable; break;
    default: r.status = SecretResult::Failed; break;
  }
  // NotFound is an ordinary answer, so only Unavailable and Failed carry the service text and a
  // diagnosis. Diagnosis makes blocking bus calls, so it runs only in these cases.
  if (r.status != SecretResult::Ok && r.status != SecretResult::NotFound) {
    r.error = job.errorString();
    r.problem = diagnose(job.error());
  }
  return r;
}

// Starts `job` and answers `done` once it finishes; the job deletes itself.
void run(QKeychain::Job* job, const QObject* context, SecretStore::Callback done,
         std::function<void(SecretResult&)> fill = {}) {
  job->setAutoDelete(true);
  // Kept off so that a missing keyring is reported instead of being worked around by storing the
  // secret as plain text.
  job->setInsecureFallback(false);
  // Connected with the store as context: if the store is destroyed first, the callback is never
  // called.
  QObject::connect(job, &QKeychain::Job::finished, context,
                   [done = std::move(done), fill = std::move(fill)](QKeychain::Job* j) {
                     SecretResult r = resultOf(*j);
                     if (r.status == SecretResult::Ok && fill) fill(r);
                     if (done) done(r);
                   });
  job->start();
}

}  // namespace

QString secretProblemText(const SecretResult& result) {
  using Problem = SecretResult::Problem;
  if (result.status == SecretResult::Ok || result.status == SecretResult::NotFound) return {};
  QString text;
  switch (result.problem) {
    case Problem::NoBus:
      text = QStringLiteral(
          "没有 D-Bus 会话总线，无法使用系统钥匙串：请在图形桌面会话里启动 Velkor"
          "（或安装 dbus-user-session 后重新登录）");
      break;
    case Problem::NoService:
      text = QStringLiteral(
          "没有系统钥匙串服务（Secret Service）：请安装 gnome-keyring"
          "（或启用 KeePassXC 的 Secret Service 集成）后重新登录");
      break;
    case Problem::NoCollection:
      text = QStringLiteral(
          "系统钥匙串里没有默认的「登录」密钥环：请在「密码和密钥」（seahorse）里"
          "新建一个密钥环并设为默认");
      break;
    case Problem::Locked:
      text = QStringLiteral("系统钥匙串已锁定：请在弹出的窗口或「密码和密钥」（seahorse）里解锁登录密钥环后重试");
      break;
    case Problem::None:
    case Problem::Other:
      // With no specific cause known, the text only distinguishes an absent service from any other
      // failure.
      text = result.status == SecretResult::Unavailable ? QStringLiteral("没有可用的系统钥匙串（Secret Service）")
                                                        : QStringLiteral("系统钥匙串出错");
      break;
  }
  // The service's own text follows only as a detail in parentheses.
  if (!result.error.isEmpty()) text += QStringLiteral("（详情：%1）").arg(result.error);
  return text;
}

KeychainSecretStore::KeychainSecretStore(QString service, QObject* parent)
    : SecretStore(parent), service_(std::move(service)) {}

KeychainSecretStore& KeychainSecretStore::shared() {
  static KeychainSecretStore* instance = new KeychainSecretStore(QStringLiteral("Velkor"));
  return *instance;
}

void KeychainSecretStore::read(const QString& key, Callback done) {
  auto* job = new QKeychain::ReadPasswordJob(service_, this);
  job->setKey(key);
  // Captures the job pointer. fill runs inside the finished handler, before auto-deletion removes
  // the job.
  run(job, this, std::move(done), [job](SecretResult& r) { r.value = job->textData(); });
}

void KeychainSecretStore::write(const QString& key, const QString& value, Callback done) {
  auto* job = new QKeychain::WritePasswordJob(service_, this);
  job->setKey(key);
  job->setTextData(value);
  run(job, this, std::move(done));
}

void KeychainSecretStore::remove(const QString& key, Callback done) {
  auto* job = new QKeychain::DeletePasswordJob(service_, this);
  job->setKey(key);
  run(job, this, [done = std::move(done)](const SecretResult& r) {
    if (!done) return;
    // A missing entry counts as removed: the caller gets a default result, which is Ok with no
    // error.
    if (r.status == SecretResult::NotFound) {
      done(SecretResult{});
    } else {
      done(r);
    }
  });
}

void InMemorySecretStore::answer(Callback done, SecretResult result) {
  if (!done) return;
  // Queued even when the answer is ready, so `done` never runs inside read, write or remove. With
  // `this` as context, the answer is dropped if the store is destroyed first.
  QTimer::singleShot(0, this, [done = std::move(done), result = std::move(result)] { done(result); });
}

void InMemorySecretStore::read(const QString& key, Callback done) {
  SecretResult r;
  if (!available_) {
    r.status = SecretResult::Unavailable;
  } else if (auto it = secrets_.constFind(key); it != secrets_.constEnd()) {
    r.value = *it;
  } else {
    r.status = SecretResult::NotFound;
  }
  answer(std::move(done), std::move(r));
}

void InMemorySecretStore::write(const QString& key, const QString& value, Callback done) {
  SecretResult r;
  if (available_) {
    secrets_.insert(key, value);
  } else {
    r.status = SecretResult::Unavailable;
  }
  answer(std::move(done), std::move(r));
}

void InMemorySecretStore::remove(const QString& key, Callback done) {
  SecretResult r;
  if (available_) {
    secrets_.remove(key);
  } else {
    r.status = SecretResult::Unavailable;
  }
  answer(std::move(done), std::move(r));
}

}  // namespace velkor::app
