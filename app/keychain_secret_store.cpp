/*
 * Keeps secrets through QtKeychain jobs that run as coroutines: a job is set up and started, its
 * finished signal copies the outcome into locals and completes a Completer, and the coroutine goes
 * on from there. Both operations turn available_ off when no service answers, and nothing turns it
 * on again. A read then finds nothing, while a write throws.
 */
#include "app/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace app {
namespace {

// An error that says the desktop offers no credential store at all.
bool noService(QKeychain::Error e) {
  // Without a session bus QtKeychain reports OtherError ("could not connect").
  return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

Task<std::optional<std::string>> KeychainSecretStore::read(std::string name) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  // The job deletes itself once finished, so the handler copies the error and the text out; after
  // the co_await the job must not be touched.
  job->setAutoDelete(true);
  // With the fallback on, QtKeychain may store the text unencrypted in the settings.
  job->setInsecureFallback(false);
  job->setKey(QString::fromStdString(name));
  Completer<void> done;
  QKeychain::Error error = QKeychain::NoError;
  QString text;
  // The references stay valid during the wait because the suspended coroutine keeps its locals in
  // its frame.
  QObject::connect(job, &QKeychain::Job::finished, job, [done, job, &error, &text]() mutable {
    error = job->error();
    text = job->textData();
    done.complete();
  });
  job->start();
  co_await done.task();
  if (noService(error)) available_ = false;
  if (error == QKeychain::NoError) co_return text.toStdString();
  if (error == QKeychain::EntryNotFound || noService(error)) co_return std::nullopt;
  // A store that refused the read (locked, the prompt dismissed) may still hold a key.
  throw std::runtime_error("the credential store refused to read the key");
}

Task<void> KeychainSecretStore::write(std::string name, std::string value) {
  QKeychain::Job* job = nullptr;
  // An empty value deletes the entry, so a later read gives nullopt and not an empty text.
  if (value.empty()) {
    auto* remove = new QKeychain::DeletePasswordJob(service_);
    remove->setKey(QString::fromStdString(name));
    job = remove;
  } else {
    auto* store = new QKeychain::WritePasswordJob(service_);
    store->setKey(QString::fromStdString(name));
    store->setTextData(QString::fromStdString(value));
    job = store;
  }
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  Completer<void> done;
  QKeychain::Error error = QKeychain::NoError;
  QString message;
  QObject::connect(job, &QKeychain::Job::finished, job, [done, job, &error, &message]() mutable {
    error = job->error();
    message = job->errorString();
    done.complete();
  });
  job->start();
  co_await done.task();
  if (noService(error)) available_ = false;
  // Deleting an entry that does not exist has reached its goal and passes. A lack of service
  // throws here, so the caller learns that nothing was stored.
  if (error != QKeychain::NoError && !(value.empty() && error == QKeychain::EntryNotFound))
    throw std::runtime_error("the credential store refused the key: " + message.toStdString());
}

}  // namespace app
