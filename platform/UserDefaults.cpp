#include "UserDefaults.h"

#include "PropertyList.h"
#include "Queues.h"

#include <QCoreApplication>
#include <QThread>

namespace corvane::platform {

UserDefaults::UserDefaults(std::unique_ptr<DefaultsStorage> storage)
    : storage_(std::move(storage)) {
    // Queued change signals are delivered in this object's thread, which must
    // be the main thread whichever thread made the object.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    if (storage_) {
        // Every stored entry is kept. One without a property-list form (the
        // storage sets such entries aside before it hands the domain over)
        // stays as read: the saves then fail and say so, rather than delete it.
        for (auto [key, value] : storage_->load().asKeyValueRange()) {
            const std::optional<QVariant> normal = PropertyList::normalized(value);
            persistent_.insert(key, normal ? *normal : value);
        }
    }
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::value(const QString& key) const {
    QReadLocker guard(&lock_);
    auto found = persistent_.constFind(key);
    if (found != persistent_.constEnd())
        return *found;
    return registered_.value(key);
}

QVariant UserDefaults::persistentValue(const QString& key) const {
    QReadLocker guard(&lock_);
    return persistent_.value(key);
}

QVariantMap UserDefaults::persistentDomain() const {
    QReadLocker guard(&lock_);
    return persistent_;
}

bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeValue(key);
        return true;
    }
    std::optional<QVariant> normal = PropertyList::normalized(value);
    if (!normal)
        return false;
    {
        QWriteLocker guard(&lock_);
        persistent_.insert(key, std::move(*normal));
        ++generation_;
    }
    persist();
    notifyChanged(key);
    return true;
}

void UserDefaults::removeValue(const QString& key) {
    {
        QWriteLocker guard(&lock_);
        if (persistent_.remove(key) == 0)
            return;
        ++generation_;
    }
    persist();
    notifyChanged(key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QWriteLocker guard(&lock_);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (auto normal = PropertyList::normalized(it.value()))
            registered_.insert(it.key(), *normal);
    }
}

QVariantMap UserDefaults::registeredDefaults() const {
    QReadLocker guard(&lock_);
    return registered_;
}

QString UserDefaults::lastSaveProblem() const {
    std::lock_guard guard(problemLock_);
    return saveProblem_;
}

void UserDefaults::persist() {
    if (!storage_)
        return;
    // Saves run one at a time, each writing the newest domain; a save that
    // finds its change already written by a later one has nothing to do. So
    // the file always ends with the last change, and readers never wait for
    // the disk.
    std::lock_guard saving(saveLock_);
    QVariantMap snapshot;
    quint64 generation = 0;
    {
        QReadLocker guard(&lock_);
        if (generation_ == savedGeneration_)
            return;
        snapshot = persistent_;
        generation = generation_;
    }
    QString problem;
    const bool saved = storage_->save(snapshot, problem);
    if (saved)
        savedGeneration_ = generation;
    recordSaveOutcome(saved, problem);
}

template <typename Emitter> void UserDefaults::onMainThread(Emitter emitter) {
    if (isMainThread()) {
        emitter();
        return;
    }
    // Posted to this object, which lives on the main thread; Qt drops the call
    // if the object is destroyed first.
    QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

void UserDefaults::recordSaveOutcome(bool saved, const QString& problem) {
    bool cleared = false;
    {
        std::lock_guard guard(problemLock_);
        if (saved) {
            cleared = !saveProblem_.isEmpty();
            saveProblem_.clear();
        } else {
            saveProblem_ = problem.isEmpty()
                               ? QStringLiteral("the preferences could not be written")
                               : problem;
        }
    }
    if (!saved) {
        onMainThread([this, problem = lastSaveProblem()] { emit saveFailed(problem); });
    } else if (cleared) {
        onMainThread([this] { emit saveProblemCleared(); });
    }
}

void UserDefaults::notifyChanged(const QString& key) {
    onMainThread([this, key] { emit valueChanged(key); });
}

} // namespace corvane::platform
