#include "model/JsonText.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

/// Where each member of one object stands, by name, so that telling whether a
/// name is taken costs the same however many members the object has (the
/// library's `ordered_map` searches through all of them).
///
/// An open-addressing table of member positions. The names are hashed as
/// `QHash` hashes them, with the process's random seed, so that no file can be
/// made in advance whose names all land in one place. Each name is hashed
/// once: its slot keeps the hash for when the table grows.
class MemberIndex {
public:
    /// Indexes the members `members` holds now, whose names are all different.
    explicit MemberIndex(const Json::object_t& members) {
        std::size_t capacity = 64;
        while (capacity < 4 * members.size())
            capacity *= 2;
        slots_.resize(capacity);
        for (std::size_t position = 0; position < members.size(); ++position) {
            const std::size_t hash = hashOf(entries(members)[position].first);
            slots_[slotOf(members, entries(members)[position].first, hash)] = {hash, position + 1};
        }
    }

    /// The value of the member named `name`: the one `members` holds already
    /// (a repeated name keeps its first place), else a new null member at the
    /// end. `members` grows through this index alone.
    Json& member(Json::object_t& members, const Json::string_t& name) {
        const std::size_t hash = hashOf(name);
        Slot& slot = slots_[slotOf(members, name, hash)];
        if (slot.position != 0)
            return entries(members)[slot.position - 1].second;
        members.emplace_back(name, nullptr);
        slot = {hash, members.size()};
        if (2 * members.size() > slots_.size())
            grow();
        return members.back().second;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t position = 0; ///< the member's position plus one; 0 when empty
    };

    // `ordered_map` hides the vector's access by position behind its own by name.
    static const Json::object_t::Container& entries(const Json::object_t& members) {
        return members;
    }
    static Json::object_t::Container& entries(Json::object_t& members) { return members; }

    std::size_t hashOf(std::string_view name) const {
        return qHash(QByteArrayView(name.data(), qsizetype(name.size())), seed_);
    }

    /// The slot that holds the member named `name`, else the empty slot where
    /// it would go.
    std::size_t slotOf(const Json::object_t& members, std::string_view name,
                       std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
            const Slot& slot = slots_[index];
            if (slot.position == 0 ||
                (slot.hash == hash && entries(members)[slot.position - 1].first == name))
                return index;
        }
    }

    /// Twice the slots, each member moved to its place among them by the
    /// hash its slot keeps.
    void grow() {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.position == 0)
                continue;
            std::size_t index = slot.hash & mask;
            while (slots_[index].position != 0)
                index = (index + 1) & mask;
            slots_[index] = slot;
        }
    }

    const std::size_t seed_ = QHashSeed::globalSeed();
    // A power of two long and at most half full, so that probes stay short.
    std::vector<Slot> slots_;
};

/// Builds the tree the library's own builder (`json_sax_dom_parser`) builds,
/// from the same parser events, with two changes: a member is added without a
/// search through the members before it, and a float that was written as a
/// whole number is turned back into one from its text. It also ends the parse
/// at a nesting past the bound and when asked to stop.
class TreeBuilder final {
public:
    TreeBuilder(Json& root, bool allowExceptions, const JsonTextBounds& bounds)
        : root_(root)
        , allowExceptions_(allowExceptions)
        , bounds_(bounds) {}

    bool tooDeep() const { return tooDeep_; }
    bool stopped() const { return stopped_; }
    const std::string& problem() const { return problem_; }

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        if (text.find_first_of(".eE") == Json::string_t::npos) {
            const char* first = text.data();
            const char* last = first + text.size();
            if (!text.empty() && text.front() == '-') {
                std::int64_t whole = 0;
                const auto [end, error] = std::from_chars(first, last, whole);
                if (error == std::errc() && end == last)
                    return add(whole);
            } else {
                std::uint64_t whole = 0;
                const auto [end, error] = std::from_chars(first, last, whole);
                if (error == std::errc() && end == last)
                    return add(whole);
            }
            // Too large for 64 bits: a float, as the library means it to be.
        }
        return add(value);
    }
    bool string(Json::string_t& value) { return add(value); }
    bool binary(Json::binary_t& value) { return add(std::move(value)); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        member_ = &memberNamed(open_.back()->get_ref<Json::object_t&>(), name);
        return keepGoing();
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& exception) {
        if (allowExceptions_)
            throw exception; // the library's own exception type, as its builder throws it
        problem_ = exception.what();
        return false;
    }

private:
    /// Up to this many members an object is searched as the library does:
    /// as quick as an index for the few members of a record, and nothing to
    /// allocate.
    static constexpr std::size_t kSearchedMembers = 16;
    /// How many values and names go by between two questions whether to stop.
    static constexpr std::size_t kValuesBetweenStopChecks = 4096;

    /// The index of an open object that grew past `kSearchedMembers`, and how
    /// deep it stands (its place in `open_`, counted from 1).
    struct IndexedObject {
        std::size_t depth;
        MemberIndex index;
    };

    template <typename Value> bool add(Value&& value) {
        place(std::forward<Value>(value));
        return keepGoing();
    }

    /// Puts `value` where the parse stands: the root, the next element of the
    /// open array, or the value of the member just named.
    template <typename Value> Json* place(Value&& value) {
        if (open_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        if (Json::array_t* elements = open_.back()->get_ptr<Json::array_t*>()) {
            elements->emplace_back(std::forward<Value>(value));
            return &elements->back();
        }
        *member_ = Json(std::forward<Value>(value));
        return member_;
    }

    bool open(Json::value_t kind) {
        if (open_.size() >= bounds_.deepestNesting) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back(place(kind));
        return keepGoing();
    }

    bool close() {
        if (!indexes_.empty() && indexes_.back().depth == open_.size())
            indexes_.pop_back();
        open_.pop_back();
        return true;
    }

    Json& memberNamed(Json::object_t& members, const Json::string_t& name) {
        if (members.size() < kSearchedMembers) {
            for (auto& [existing, value] : members)
                if (existing == name)
                    return value;
            members.emplace_back(name, nullptr);
            return members.back().second;
        }
        if (indexes_.empty() || indexes_.back().depth != open_.size())
            indexes_.push_back({open_.size(), MemberIndex(members)});
        return indexes_.back().index.member(members, name);
    }

    bool keepGoing() {
        if (!bounds_.stopRequested || ++values_ % kValuesBetweenStopChecks != 0)
            return true;
        stopped_ = bounds_.stopRequested();
        return !stopped_;
    }

    Json& root_;
    const bool allowExceptions_;
    const JsonTextBounds& bounds_;
    // The arrays and objects open where the parse stands, outermost first.
    std::vector<Json*> open_;
    // The indexes of the open objects that have one, outermost first.
    std::vector<IndexedObject> indexes_;
    Json* member_ = nullptr;
    std::size_t values_ = 0;
    bool tooDeep_ = false;
    bool stopped_ = false;
    std::string problem_;
};

/// The line (from 1) of the first bracket in `text` that opens a value nested
/// deeper than `deepest`. The parser read the text up to that bracket, so it is
/// valid JSON that far: only brackets and line breaks outside strings count.
std::size_t lineOfBracketPast(std::string_view text, std::size_t deepest) {
    std::size_t line = 1;
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '\n':
            ++line;
            break;
        case '[':
        case '{':
            if (++depth > deepest)
                return line;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return line;
}

JsonTextRead parse(std::string_view text, bool allowExceptions, const JsonTextBounds& bounds) {
    JsonTextRead read;
    TreeBuilder builder(read.value, allowExceptions, bounds);
    if (Json::sax_parse(text.begin(), text.end(), &builder))
        return read;
    read.value = Json(Json::value_t::discarded);
    if (builder.tooDeep()) {
        read.outcome = JsonTextRead::Outcome::TooDeep;
        read.line = lineOfBracketPast(text, bounds.deepestNesting);
    } else if (builder.stopped()) {
        read.outcome = JsonTextRead::Outcome::Stopped;
    } else {
        read.outcome = JsonTextRead::Outcome::Invalid;
        read.problem = builder.problem();
    }
    return read;
}

} // namespace

nlohmann::ordered_json parseJsonText(std::string_view text, bool allowExceptions) {
    return parse(text, allowExceptions, JsonTextBounds{}).value;
}

JsonTextRead readJsonText(std::string_view text, const JsonTextBounds& bounds) {
    return parse(text, false, bounds);
}

} // namespace corvane
