#include "PropertyList.h"

#include "PropertyListXml.h"

#include <QVariantHash>
#include <QVariantList>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <vector>

namespace corvane::platform {
namespace {

// --- Ownership of libplist memory -------------------------------------------

struct NodeDeleter {
    void operator()(void* node) const { plist_free(node); }
};
/// A plist node tree owned by this scope.
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
/// Memory libplist hands over for the caller to free (keys, iterators).
template <typename T> using Malloced = std::unique_ptr<T, MallocDeleter>;

/// The binary serialisation of `node` (any node, also one inside a tree).
QByteArray binaryOf(plist_t node) {
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &buffer, &length);
    QByteArray bytes = buffer ? QByteArray(buffer, static_cast<qsizetype>(length)) : QByteArray();
    if (buffer)
        plist_to_bin_free(buffer);
    return bytes;
}

constexpr char binaryMagic[] = "bplist00";
constexpr qsizetype binaryHeaderSize = 8;
constexpr qsizetype binaryTrailerSize = 32;

quint64 readBigEndian(const uchar* bytes, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

/// A binary list of exactly one object (`object`: marker and payload), which
/// libplist turns into a node holding values its constructors cannot express
/// (a date given as its exact double, an unsigned integer above INT64_MAX).
Node singleObjectNode(const QByteArray& object) {
    QByteArray bytes(binaryMagic, binaryHeaderSize);
    bytes += object;
    const quint64 tableOffset = static_cast<quint64>(bytes.size());
    bytes += char(binaryHeaderSize); // the offset table: one 1-byte offset
    QByteArray trailer(binaryTrailerSize, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // object reference size
    auto put = [&](int at, quint64 value) {
        for (int i = 7; i >= 0; --i, value >>= 8)
            trailer[at + i] = char(value & 0xff);
    };
    put(8, 1);            // number of objects
    put(16, 0);           // top object
    put(24, tableOffset); // offset table offset
    bytes += trailer;
    plist_t node = nullptr;
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &node);
    return Node(node);
}

QByteArray bigEndianDouble(double value) {
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    for (int i = 7; i >= 0; --i, bits >>= 8)
        bytes[i] = char(bits & 0xff);
    return bytes;
}

// --- Shape check of binary input --------------------------------------------

/// libplist's binary reader recurses once per nesting level (deep nesting
/// overflows the stack), expands shared references into copies (a small file
/// whose arrays each hold the next one twice grows exponentially) and asserts
/// on a dictionary key holding U+0000. This walk of the object graph,
/// iterative and memoised, accepts the file only when its nesting is within
/// bounds, it expands to no more values and string and data bytes than a file
/// of its size may (`PropertyList::valueLimit`, `textLimit`), it has no cycle,
/// and every dictionary key is a string without NUL.
/// It reads only what it needs: trailer, offset table, markers, and the bytes
/// of strings.
class BinaryShape final {
public:
    explicit BinaryShape(const QByteArray& bytes)
        : data_(reinterpret_cast<const uchar*>(bytes.constData()))
        , size_(bytes.size())
        , valueLimit_(PropertyList::valueLimit(bytes.size()))
        , textLimit_(PropertyList::textLimit(bytes.size())) {}

    bool isSafe() {
        if (size_ < binaryHeaderSize + binaryTrailerSize)
            return false;
        const uchar* trailer = data_ + size_ - binaryTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const quint64 count = readBigEndian(trailer + 8, 8);
        const quint64 top = readBigEndian(trailer + 16, 8);
        tableOffset_ = readBigEndian(trailer + 24, 8);
        const auto end = static_cast<quint64>(size_ - binaryTrailerSize);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return false;
        // Every object takes at least one byte, so a sane count is below the size.
        if (count == 0 || count > static_cast<quint64>(size_) || top >= count)
            return false;
        if (tableOffset_ < binaryHeaderSize || tableOffset_ > end ||
            count * offsetSize_ > end - tableOffset_)
            return false;
        count_ = count;
        objects_.assign(count, Summary{});
        return walk(top);
    }

private:
    enum State : uchar { Unvisited, Visiting, Done };

    /// What the walk knows of one object once it is done.
    struct Summary {
        State state = Unvisited;
        bool usableKey = false; ///< a string without U+0000
        int depth = 0;          ///< containers nested in it, itself included
        qint64 nodes = 0;       ///< values it expands to, itself included
        qint64 textBytes = 0;   ///< string and data bytes it expands to
    };

    struct Frame {
        quint64 object = 0;
        quint64 refsAt = 0;   // position of the first child reference
        quint64 refCount = 0; // number of child references
        quint64 keyCount = 0; // the first references of a dictionary are its keys
        quint64 next = 0;     // next child to look at
        bool container = false;
        int depth = 0;        // deepest child so far
        qint64 nodes = 1;     // this object and the children seen so far
        qint64 textBytes = 0; // string and data bytes of this object and its children so far
    };

    bool offsetOf(quint64 object, quint64& offset) const {
        offset = readBigEndian(data_ + tableOffset_ + object * offsetSize_, offsetSize_);
        return offset >= binaryHeaderSize && offset < tableOffset_;
    }

    /// The length that follows the marker at `offset`: its low four bits, or
    /// the integer object after it when they are all set. `payloadAt` is where
    /// the object's contents start.
    bool lengthAt(quint64 offset, quint64& length, quint64& payloadAt) const {
        length = data_[offset] & 0x0f;
        payloadAt = offset + 1;
        if (length != 0x0f)
            return true;
        if (payloadAt >= tableOffset_)
            return false;
        const uchar intMarker = data_[payloadAt];
        const int width = 1 << (intMarker & 0x0f);
        if ((intMarker >> 4) != 0x1 || width > 8 || payloadAt + 1 + width > tableOffset_)
            return false;
        length = readBigEndian(data_ + payloadAt + 1, width);
        payloadAt += 1 + width;
        return true;
    }

    /// Reads the object at `offset` into `frame`: the child references of a
    /// container, the size of a string or data object.
    bool readObject(quint64 offset, Frame& frame, Summary& summary) const {
        const int type = data_[offset] >> 4;
        switch (type) {
        case 0x4:   // data
        case 0x5:   // ASCII string
        case 0x6:   // UTF-16 string
        case 0x7: { // UTF-8 string
            quint64 length = 0;
            quint64 payloadAt = 0;
            if (!lengthAt(offset, length, payloadAt))
                return false;
            const quint64 unitSize = type == 0x6 ? 2 : 1;
            if (length > static_cast<quint64>(size_) ||
                payloadAt + length * unitSize > tableOffset_)
                return false;
            frame.textBytes = static_cast<qint64>(length * unitSize);
            summary.usableKey = type != 0x4 && !payloadHoldsNul(payloadAt, length, unitSize);
            return true;
        }
        case 0xA:   // array
        case 0xC:   // set
        case 0xD: { // dictionary
            frame.container = true;
            quint64 count = 0;
            if (!lengthAt(offset, count, frame.refsAt))
                return false;
            if (type == 0xD) {
                frame.keyCount = count;
                count *= 2; // keys, then values
            }
            if (count > static_cast<quint64>(size_) ||
                frame.refsAt + count * refSize_ > tableOffset_)
                return false;
            frame.refCount = count;
            return true;
        }
        default:
            return true; // other scalars have neither children nor text
        }
    }

    bool payloadHoldsNul(quint64 at, quint64 length, quint64 unitSize) const {
        if (unitSize == 1)
            return std::memchr(data_ + at, 0, length) != nullptr;
        for (quint64 i = 0; i < length; ++i)
            if (data_[at + 2 * i] == 0 && data_[at + 2 * i + 1] == 0)
                return true;
        return false;
    }

    bool push(std::vector<Frame>& stack, quint64 object) {
        if (static_cast<qsizetype>(stack.size()) > PropertyList::maxDepth)
            return false;
        quint64 offset = 0;
        Frame frame;
        frame.object = object;
        Summary& summary = objects_[object];
        if (!offsetOf(object, offset) || !readObject(offset, frame, summary))
            return false;
        summary.state = Visiting;
        stack.push_back(frame);
        return true;
    }

    bool walk(quint64 top) {
        std::vector<Frame> stack;
        if (!push(stack, top))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.refCount) {
                const quint64 child =
                    readBigEndian(data_ + frame.refsAt + frame.next * refSize_, refSize_);
                if (child >= count_ || objects_[child].state == Visiting)
                    return false; // dangling reference or cycle
                if (objects_[child].state == Unvisited) {
                    if (!push(stack, child))
                        return false;
                    continue; // this reference is looked at again once the child is done
                }
                const Summary& done = objects_[child];
                if (frame.next < frame.keyCount && !done.usableKey)
                    return false;
                ++frame.next;
                frame.depth = std::max(frame.depth, done.depth);
                frame.nodes += done.nodes;
                frame.textBytes += done.textBytes;
                if (frame.nodes > valueLimit_ || frame.textBytes > textLimit_)
                    return false;
                continue;
            }
            const int depth = frame.container ? frame.depth + 1 : 0;
            if (depth > PropertyList::maxDepth)
                return false;
            Summary& summary = objects_[frame.object];
            summary.depth = depth;
            summary.nodes = frame.nodes;
            summary.textBytes = frame.textBytes;
            summary.state = Done;
            stack.pop_back();
        }
        return true;
    }

    const uchar* data_;
    qsizetype size_;
    qint64 valueLimit_;
    qint64 textLimit_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 count_ = 0;
    quint64 tableOffset_ = 0;
    std::vector<Summary> objects_;
};

// --- Reading nodes ----------------------------------------------------------

/// The exact seconds since the reference date of a date node. libplist keeps
/// the date as a double but hands it out as int32 seconds plus unsigned
/// microseconds, which loses the sign of dates within a second before the
/// reference date and overflows outside 1933-2069; the binary form carries the
/// double itself.
double dateSeconds(plist_t node) {
    const QByteArray bytes = binaryOf(node);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() >= binaryHeaderSize + 9 && data[binaryHeaderSize] == 0x33) {
        const quint64 bits = readBigEndian(data + binaryHeaderSize + 1, 8);
        double seconds = 0;
        std::memcpy(&seconds, &bits, sizeof seconds);
        return seconds;
    }
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    return seconds + microseconds / 1e6;
}

/// An integer node: libplist keeps 64 bits plus a flag for "unsigned above
/// INT64_MAX", visible only in the serialised form (a 16-byte integer).
QVariant integerValue(plist_t node) {
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    if (value <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue(static_cast<qint64>(value));
    const QByteArray bytes = binaryOf(node);
    if (bytes.size() > binaryHeaderSize && uchar(bytes[binaryHeaderSize]) == 0x14)
        return QVariant::fromValue(static_cast<quint64>(value));
    return QVariant::fromValue(static_cast<qint64>(value)); // a negative number
}

std::optional<QVariant> fromNode(plist_t node, int depth, qint64& budget);

std::optional<QVariant> arrayValue(plist_t node, int depth, qint64& budget) {
    if (depth >= PropertyList::maxDepth)
        return std::nullopt;
    // The iterator steps from item to item; reading item i by index would walk
    // the list from its start each time (binary arrays have no index).
    plist_array_iter rawIter = nullptr;
    plist_array_new_iter(node, &rawIter);
    Malloced<void> iter(rawIter);
    if (!iter)
        return std::nullopt;
    const uint32_t size = plist_array_get_size(node);
    QVariantList list;
    list.reserve(static_cast<qsizetype>(std::min<qint64>(size, budget)));
    for (uint32_t i = 0; i < size; ++i) {
        plist_t child = nullptr;
        plist_array_next_item(node, iter.get(), &child);
        auto item = fromNode(child, depth + 1, budget);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

std::optional<QVariant> dictionaryValue(plist_t node, int depth, qint64& budget) {
    if (depth >= PropertyList::maxDepth)
        return std::nullopt;
    plist_dict_iter rawIter = nullptr;
    plist_dict_new_iter(node, &rawIter);
    Malloced<void> iter(rawIter);
    if (!iter)
        return std::nullopt;
    QVariantMap map;
    const uint32_t size = plist_dict_get_size(node);
    for (uint32_t i = 0; i < size; ++i) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter.get(), &rawKey, &value);
        Malloced<char> key(rawKey);
        if (!key || !value)
            return std::nullopt;
        auto item = fromNode(value, depth + 1, budget);
        if (!item)
            return std::nullopt;
        map.insert(QString::fromUtf8(key.get()), std::move(*item));
    }
    return map;
}

std::optional<QVariant> fromNode(plist_t node, int depth, qint64& budget) {
    if (!node || --budget < 0)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT:
        return integerValue(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return std::nullopt;
        return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE:
        return QVariant(PropertyList::dateFromReferenceSeconds(dateSeconds(node)));
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(bytes ? QByteArray(bytes, static_cast<qsizetype>(length)) : QByteArray());
    }
    case PLIST_ARRAY:
        return arrayValue(node, depth, budget);
    case PLIST_DICT:
        return dictionaryValue(node, depth, budget);
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(QVariantMap{
            {QStringLiteral("CF$UID"), QVariant::fromValue(static_cast<qint64>(value))}});
    }
    case PLIST_NONE:
        break;
    }
    return std::nullopt;
}

// --- Writing nodes ----------------------------------------------------------

/// True when `text` holds a character an XML 1.0 document cannot carry, not
/// even as a character reference: U+0000-U+001F other than tab, line feed
/// and carriage return, U+FFFE, U+FFFF, or a surrogate without its partner.
/// Such text is refused rather than written in a form other readers refuse
/// or changed (a lone surrogate would become "?", and two keys one).
bool holdsCharacterXmlRefuses(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                return true;
        } else if (c == 0xFFFE || c == 0xFFFF) {
            return true;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

std::optional<QVariant> normalize(const QVariant& value, int depth) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        if (number <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue(static_cast<qint64>(number));
        return QVariant::fromValue(number);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        if (holdsCharacterXmlRefuses(text))
            return std::nullopt;
        return QVariant(text);
    }
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date.toUTC());
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        if (depth >= PropertyList::maxDepth)
            return std::nullopt;
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            auto normal = normalize(item, depth + 1);
            if (!normal)
                return std::nullopt;
            list.append(std::move(*normal));
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (depth >= PropertyList::maxDepth)
            return std::nullopt;
        QVariantMap map;
        const QVariantMap source = value.typeId() == QMetaType::QVariantMap ? value.toMap() : [&] {
            QVariantMap converted;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.begin(); it != hash.end(); ++it)
                converted.insert(it.key(), it.value());
            return converted;
        }();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            if (holdsCharacterXmlRefuses(it.key()))
                return std::nullopt;
            auto normal = normalize(it.value(), depth + 1);
            if (!normal)
                return std::nullopt;
            map.insert(it.key(), std::move(*normal));
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

/// The node of a value already in normal form.
Node toNode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::LongLong:
        // libplist keeps two's complement and writes negative numbers as such.
        return Node(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::ULongLong: {
        // Above INT64_MAX: a 16-byte integer, which libplist keeps as unsigned.
        QByteArray object(1, char(0x14));
        object += QByteArray(8, '\0');
        quint64 number = value.toULongLong();
        QByteArray low(8, '\0');
        for (int i = 7; i >= 0; --i, number >>= 8)
            low[i] = char(number & 0xff);
        return singleObjectNode(object + low);
    }
    case QMetaType::Double:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return Node(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size())));
    }
    case QMetaType::QDateTime: {
        // plist_new_date takes int32 seconds; the exact double goes in binary.
        const double seconds = PropertyList::referenceSeconds(value.toDateTime());
        return singleObjectNode(QByteArray(1, char(0x33)) + bigEndianDouble(seconds));
    }
    case QMetaType::QVariantList: {
        Node array(plist_new_array());
        for (const QVariant& item : value.toList()) {
            Node child = toNode(item);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        Node dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            Node child = toNode(it.value());
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child.release());
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

Node toRootNode(const QVariant& value) {
    const auto normal = normalize(value, 0);
    return normal ? toNode(*normal) : nullptr;
}

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    if (!bytes.startsWith(QByteArray::fromRawData(binaryMagic, binaryHeaderSize)))
        return propertyListXml::read(bytes, valueLimit(bytes.size()));
    if (!BinaryShape(bytes).isSafe())
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &raw);
    Node root(raw);
    if (!root)
        return std::nullopt;
    qint64 budget = valueLimit(bytes.size());
    return fromNode(root.get(), 0, budget);
}

std::optional<QVariantMap> PropertyList::parseDictionary(const QByteArray& bytes) {
    auto value = parse(bytes);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<PropertyList::DictionaryEntries>
PropertyList::parseDictionaryEntries(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max() ||
        bytes.startsWith(QByteArray::fromRawData(binaryMagic, binaryHeaderSize)))
        return std::nullopt;
    return propertyListXml::readDictionaryEntries(bytes, valueLimit(bytes.size()));
}

std::optional<QByteArray> PropertyList::toXml(const QVariant& value) {
    const std::optional<QVariant> normal = normalize(value, 0);
    if (!normal)
        return std::nullopt;
    qint64 values = 0;
    QByteArray xml = propertyListXml::write(*normal, &values);
    // Text never grows on reading XML, so the count of values is all that a
    // reader of this document could refuse.
    if (values > valueLimit(xml.size()) || xml.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return xml;
}

std::optional<QByteArray> PropertyList::toBinary(const QVariant& value) {
    Node root = toRootNode(value);
    if (!root)
        return std::nullopt;
    QByteArray bytes = binaryOf(root.get());
    // libplist writes an equal string or number once and refers to it from
    // every place it stands, so a document can expand beyond what a file of
    // its size may; such a document is not written.
    if (bytes.isEmpty() || !BinaryShape(bytes).isSafe())
        return std::nullopt;
    return bytes;
}

qint64 PropertyList::valueLimit(qint64 documentSize) {
    return std::min(maxNodes, std::max(minValueLimit, valuesPerByte * documentSize));
}

qint64 PropertyList::textLimit(qint64 documentSize) {
    return std::min(maxTextBytes, std::max(minTextLimit, textBytesPerByte * documentSize));
}

std::optional<QVariant> PropertyList::normalized(const QVariant& value) {
    return normalize(value, 0);
}

QDateTime PropertyList::dateFromReferenceSeconds(double seconds) {
    // Keeps the milliseconds within qint64 and QDateTime's range.
    constexpr double limit = 9.0e15;
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return {};
    const qint64 milliseconds = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(milliseconds + referenceDateUnixSeconds * 1000, Qt::UTC);
}

double PropertyList::referenceSeconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
}

} // namespace corvane::platform
