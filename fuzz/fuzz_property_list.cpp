// Property lists, binary and XML: the preferences file and the Safari and
// Orion bookmark files. What reads also writes, and what is written reads back
// whole; a written XML form (whole seconds for dates) is written again alike
// and holds only what XML 1.0 allows. A dictionary read entry by entry agrees
// with the whole.

#include "FuzzInput.h"
#include "platform/PropertyList.h"

using corvane::platform::PropertyList;

namespace {

/// Reading a dictionary's entries one by one agrees with reading it whole: a
/// document that reads whole gives the same entries and none unread; one that
/// does not gives none at all or names at least one entry; what reads is
/// written and read back.
void checkEntries(const QByteArray& bytes) {
    const auto entries = PropertyList::parseDictionaryEntries(bytes);
    const auto whole = PropertyList::parseDictionary(bytes);
    if (whole && !bytes.startsWith("bplist00"))
        corvane::fuzz::expect(entries && entries->unread.isEmpty() &&
                              corvane::fuzz::sameValue(entries->read, *whole));
    if (!entries)
        return;
    if (!whole)
        corvane::fuzz::expect(!entries->unread.isEmpty());
    for (const PropertyList::UnreadEntry& entry : entries->unread)
        corvane::fuzz::expect(entry.line >= 1);
    if (const std::optional<QByteArray> xml = PropertyList::toXml(entries->read))
        corvane::fuzz::expect(PropertyList::parseDictionary(*xml).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = corvane::fuzz::bytesOf(data, size);
    checkEntries(bytes);
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    if (!value)
        return 0;
    if (const std::optional<QByteArray> binary = PropertyList::toBinary(*value)) {
        const std::optional<QVariant> back = PropertyList::parse(*binary);
        corvane::fuzz::expect(back && corvane::fuzz::sameValue(*back, *value));
    }
    if (const std::optional<QByteArray> xml = PropertyList::toXml(*value)) {
        // Only characters XML 1.0 allows: no control character but tab and
        // line feed (a carriage return goes as a reference), no U+FFFE/U+FFFF.
        for (const char c : *xml)
            corvane::fuzz::expect(uchar(c) >= 0x20 || c == '\t' || c == '\n');
        corvane::fuzz::expect(!xml->contains("\xEF\xBF\xBE") && !xml->contains("\xEF\xBF\xBF"));
        const std::optional<QVariant> back = PropertyList::parse(*xml);
        corvane::fuzz::expect(back.has_value());
        const std::optional<QByteArray> again = PropertyList::toXml(*back);
        corvane::fuzz::expect(again && *again == *xml);
    }
    return 0;
}
