#include "app/platform/secret_store.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

namespace velkor::app {

namespace {

SecretResult resultOf(const QKeychain::Job& job) {
    SecretResult r;
    switch (job.error()) {
    case QKeychain::NoError: r.status = SecretResult::Ok; break;
    case QKeychain::EntryNotFound: r.status = SecretResult::NotFound; break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: r.status = SecretResult::Unavailable; break;
    default: r.status = SecretResult::Failed; break;
    }
    if (r.status != SecretResult::Ok) r.error = job.errorString();
    return r;
}

// Starts `job` and answers `done` once it finishes; the job deletes itself.
void run(QKeychain::Job* job, const QObject* context, SecretStore::Callback done,
         std::function<void(SecretResult&)> fill = {}) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [done = std::move(done), fill = std::move(fill)](QKeychain::Job* j) {
                         SecretResult r = resultOf(*j);
                         if (r.status == SecretResult::Ok && fill) fill(r);
                         if (done) done(r);
                     });
    job->start();
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QObject* parent)
    : SecretStore(parent), service_(std::move(service)) {}

KeychainSecretStore& KeychainSecretStore::shared() {
    static KeychainSecretStore* instance = new KeychainSecretStore(QStringLiteral("Velkor"));
    return *instance;
}

void KeychainSecretStore::read(const QString& key, Callback done) {
    auto* job = new QKeychain::ReadPasswordJob(service_, this);
    job->setKey(key);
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
        if (r.status == SecretResult::NotFound) {
            done(SecretResult{});
        } else {
            done(r);
        }
    });
}

void InMemorySecretStore::answer(Callback done, SecretResult result) {
    if (!done) return;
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
