#pragma once

#include "model/SyncStore+Coding.h"

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

namespace corvane {

/// The stored text of a command list, `syncstore::storedText` of the JSON
/// array of its items, made from each item's own stored text. An item's text
/// is kept from the last time the same item (equal in every field) was
/// encoded, so an edit of one command of a long list encodes that command
/// only and the rest is joined: "[" + texts joined by "," + "]", which is
/// what the compact array gives, "/" escaped alike.
///
/// `Item` is a `SyncItem` (see `SyncStore.h`); the type is not named here so
/// this header stays below it.
template <typename Item> class StoredListText {
public:
    struct Text {
        QString text;
        qsizetype utf8Bytes = 0; ///< `syncstore::utf8Length(text)`
    };

    /// The stored text of `items`; none, with the reason in `*error`, when
    /// one of them has no text form (the first such item's reason).
    std::optional<Text> of(const QList<Item>& items, QString* error = nullptr) {
        ++generation_;
        QList<QString> texts; // shared with the kept pieces, not copied
        texts.reserve(items.size());
        Text result;
        result.utf8Bytes = 2 + std::max<qsizetype>(items.size() - 1, 0); // brackets, commas
        qsizetype length = result.utf8Bytes;
        for (const Item& item : items) {
            const Piece* piece = pieceOf(item, error);
            if (!piece)
                return std::nullopt;
            texts.append(piece->text);
            result.utf8Bytes += piece->utf8Bytes;
            length += piece->text.size();
        }
        result.text.reserve(length);
        result.text.append(u'[');
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                result.text.append(u',');
            result.text.append(texts.at(i));
        }
        result.text.append(u']');
        forgetUnused(items.size());
        return result;
    }

    /// The stored text of one item, `syncstore::storedText` of its JSON form;
    /// none, with the reason in `*error`, when it has none. Touches no state,
    /// so it runs on any thread.
    static std::optional<Text> textOf(const Item& item, QString* error = nullptr) {
        std::optional<QString> text = syncstore::storedText(item.toJson(), error);
        if (!text)
            return std::nullopt;
        const qsizetype bytes = syncstore::utf8Length(*text);
        return Text{std::move(*text), bytes};
    }

    /// Keeps `text`, made by `textOf(item)` elsewhere (on a worker), as
    /// `item`'s text, so the next list that holds the item joins it.
    void keep(const Item& item, Text text) {
        pieces_.insert(item.identifier,
                       Piece{item, std::move(text.text), text.utf8Bytes, generation_});
    }

private:
    struct Piece {
        Item item;
        QString text;
        qsizetype utf8Bytes = 0;
        quint64 usedIn = 0;
    };

    const Piece* pieceOf(const Item& item, QString* error) {
        auto found = pieces_.find(item.identifier);
        if (found == pieces_.end() || !(found->item == item)) {
            std::optional<Text> text = textOf(item, error);
            if (!text)
                return nullptr;
            found = pieces_.insert(item.identifier,
                                   Piece{item, std::move(text->text), text->utf8Bytes, 0});
        }
        found->usedIn = generation_;
        return &*found;
    }

    /// Texts of items no longer in the lists encoded are dropped once they
    /// outnumber the items of a list; the last two lists' stay, since a
    /// change is encoded beside the list it changes.
    void forgetUnused(qsizetype listSize) {
        if (pieces_.size() <= 2 * listSize + 16)
            return;
        for (auto it = pieces_.begin(); it != pieces_.end();) {
            if (generation_ - it->usedIn > 1)
                it = pieces_.erase(it);
            else
                ++it;
        }
    }

    QHash<QString, Piece> pieces_; // by the item's identifier
    quint64 generation_ = 0;
};

} // namespace corvane
