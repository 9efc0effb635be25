#include "MimeAppsDefaults.h"

#include "DesktopEntry.h"
#include "KeyFileGroup.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace corvane::platform::linux_impl {
namespace {

const QString kDefaultsGroup = QStringLiteral("Default Applications");
const QString kAddedGroup = QStringLiteral("Added Associations");
const QString kRemovedGroup = QStringLiteral("Removed Associations");
const QString kCacheGroup = QStringLiteral("MIME Cache");

/// The desktop ids of one list value: items end at ";" ("\;" stays inside an
/// item), white space around an item is dropped, empty items too.
QStringList desktopIds(const QString& value) {
    QStringList ids;
    QString item;
    auto finish = [&] {
        const QString id = item.trimmed();
        if (!id.isEmpty())
            ids.append(id);
        item.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            item += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            finish();
        } else {
            item += c;
        }
    }
    finish();
    return ids;
}

/// An ordered list of unique ids that answers "holds it?" in constant time.
class IdList {
public:
    bool contains(const QString& id) const { return seen_.contains(id); }
    void append(const QString& id) {
        if (!seen_.contains(id)) {
            seen_.insert(id);
            ids_.append(id);
        }
    }
    const QStringList& ids() const { return ids_; }

private:
    QStringList ids_;
    QSet<QString> seen_;
};

/// Appends the ids of `added` to `list` that neither it nor `blocked` holds
/// (GLib keeps a folder's added and removed lists apart the same way).
void extend(IdList& list, const QStringList& added, const IdList& blocked = {}) {
    for (const QString& id : added) {
        if (!blocked.contains(id))
            list.append(id);
    }
}

/// The desktop-specific list names for `desktopNames`, lower-cased; a name
/// that could leave the folder is passed over.
QStringList desktopSpecificLists(const QStringList& desktopNames) {
    QStringList names;
    for (const QString& desktop : desktopNames) {
        if (!desktop.isEmpty() && !desktop.contains(QLatin1Char('/')) &&
            !desktop.contains(QChar(u'\0')))
            names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    }
    return names;
}

} // namespace

/// What one folder says of each type asked about.
struct MimeAppsDefaults::FolderTweaks {
    QHash<QString, IdList> defaults;
    QHash<QString, IdList> additions;
    QHash<QString, IdList> removals;

    /// The ids `lists` holds for `type`; none when it holds none.
    static QStringList of(const QHash<QString, IdList>& lists, const QString& type) {
        const auto found = lists.constFind(type);
        return found == lists.constEnd() ? QStringList() : found->ids();
    }
};

MimeAppsDefaults::MimeAppsDefaults(QStringList configDirectories, QStringList dataDirectories,
                                   QStringList desktopNames)
    : configDirectories_(std::move(configDirectories))
    , dataDirectories_(std::move(dataDirectories))
    , desktopNames_(std::move(desktopNames)) {}

QList<MimeAppsDefaults::Folder> MimeAppsDefaults::folders() const {
    QList<Folder> folders;
    for (const QString& config : configDirectories_) {
        if (!config.isEmpty())
            folders.append({config, true});
    }
    for (const QString& data : dataDirectories_) {
        if (!data.isEmpty())
            folders.append({QDir(data).filePath(QStringLiteral("applications")), false});
    }
    return folders;
}

QStringList MimeAppsDefaults::listFiles() const {
    QStringList files;
    for (const Folder& folder : folders()) {
        const QDir dir(folder.path);
        for (const QString& name : desktopSpecificLists(desktopNames_))
            files.append(dir.filePath(name));
        files.append(dir.filePath(QStringLiteral("mimeapps.list")));
    }
    return files;
}

MimeAppsDefaults::FolderTweaks MimeAppsDefaults::readFolder(const Folder& folder,
                                                            const QStringList& mimeTypes) const {
    FolderTweaks tweaks;
    const QDir dir(folder.path);
    // Reads one file of the folder; `associations` names the group that adds
    // associations, empty where the file may only name defaults.
    auto read = [&](const QString& name, const QString& associations) {
        // One pass over the file for every group it may give.
        QStringList wanted{kDefaultsGroup};
        if (!associations.isEmpty())
            wanted << associations << kRemovedGroup;
        const auto groups = readKeyFileGroups(dir.filePath(name), wanted);
        if (!groups)
            return;
        if (!associations.isEmpty()) {
            if (const auto added = groups->constFind(associations); added != groups->cend()) {
                for (const QString& type : mimeTypes)
                    extend(tweaks.additions[type], desktopIds(added->value(type)),
                           tweaks.removals.value(type));
            }
            if (associations == kAddedGroup) {
                if (const auto removed = groups->constFind(kRemovedGroup);
                    removed != groups->cend()) {
                    for (const QString& type : mimeTypes)
                        extend(tweaks.removals[type], desktopIds(removed->value(type)),
                               tweaks.additions.value(type));
                }
            }
        }
        if (const auto defaults = groups->constFind(kDefaultsGroup); defaults != groups->cend()) {
            for (const QString& type : mimeTypes)
                extend(tweaks.defaults[type], desktopIds(defaults->value(type)));
        }
    };
    for (const QString& name : desktopSpecificLists(desktopNames_))
        read(name, QString());
    read(QStringLiteral("mimeapps.list"), kAddedGroup);
    if (!folder.isConfig) {
        // "defaults.list" predates "mimeapps.list" and names defaults only;
        // "mimeinfo.cache" collects what the folder's desktop files declare.
        read(QStringLiteral("defaults.list"), QString());
        read(QStringLiteral("mimeinfo.cache"), kCacheGroup);
    }
    return tweaks;
}

bool MimeAppsDefaults::isMasked(const QList<Folder>& folders, qsizetype folderIndex,
                                const QString& desktopId) const {
    for (qsizetype i = 0; i < folderIndex; ++i) {
        if (!folders.at(i).isConfig && desktopFileIn(folders.at(i).path, desktopId))
            return true;
    }
    return false;
}

QStringList MimeAppsDefaults::candidates(const QString& mimeType) const {
    return candidates(QStringList{mimeType}).constFirst();
}

QList<QStringList> MimeAppsDefaults::candidates(const QStringList& mimeTypes) const {
    const QList<Folder> folders = this->folders();
    QList<FolderTweaks> tweaks;
    tweaks.reserve(folders.size());
    for (const Folder& folder : folders)
        tweaks.append(readFolder(folder, mimeTypes));

    QList<QStringList> answers;
    IdList blocked; // removals hold for every later type, as in GLib
    for (const QString& type : mimeTypes) {
        IdList ids;
        for (const FolderTweaks& folder : std::as_const(tweaks)) {
            for (const QString& id : FolderTweaks::of(folder.defaults, type))
                ids.append(id);
        }
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const FolderTweaks& folder = tweaks.at(i);
            for (const QString& id : FolderTweaks::of(folder.additions, type)) {
                if (!ids.contains(id) && !blocked.contains(id) && !isMasked(folders, i, id))
                    ids.append(id);
            }
            for (const QString& id : FolderTweaks::of(folder.removals, type)) {
                if (!ids.contains(id) && !blocked.contains(id) && !isMasked(folders, i, id))
                    blocked.append(id);
            }
        }
        answers.append(ids.ids());
    }
    return answers;
}

} // namespace corvane::platform::linux_impl
