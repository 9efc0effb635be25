#include "AtSpiKeyBinding.h"

#include <QHash>
#include <QStringList>

namespace corvane::platform::linux_impl {
namespace {

constexpr qint64 kShift = 0x01;
constexpr qint64 kOption = 0x02;
constexpr qint64 kControl = 0x04;
constexpr qint64 kNoCommand = 0x08;

// Modifiers as flags the way they are collected: Ctrl (the Command key) is
// tracked apart, since its absence is what sets kNoCommand.
struct Modifiers {
    bool command = false;
    qint64 others = 0;
    int count = 0;

    qint64 flags() const { return others | (command ? 0 : kNoCommand); }
    bool onlyOption() const { return !command && others == kOption; }
};

// Adds the modifier named `name` (Qt or GTK spelling); false when it is none.
bool addModifier(const QString& name, Modifiers& modifiers) {
    static const QHash<QString, qint64> known{
        {QStringLiteral("ctrl"), -1},        {QStringLiteral("control"), -1},
        {QStringLiteral("primary"), -1},     {QStringLiteral("shift"), kShift},
        {QStringLiteral("alt"), kOption},    {QStringLiteral("mod1"), kOption},
        {QStringLiteral("meta"), kControl},  {QStringLiteral("super"), kControl},
        {QStringLiteral("hyper"), kControl}, {QStringLiteral("mod4"), kControl},
    };
    const auto found = known.constFind(name.toLower());
    if (found == known.cend())
        return false;
    if (*found < 0)
        modifiers.command = true;
    else
        modifiers.others |= *found;
    ++modifiers.count;
    return true;
}

// Virtual key codes of named keys, by their Qt and X keysym names (lower case).
const QHash<QString, qint64>& namedKeys() {
    static const QHash<QString, qint64> keys = [] {
        QHash<QString, qint64> table{
            {QStringLiteral("return"), 36},     {QStringLiteral("enter"), 76},
            {QStringLiteral("kp_enter"), 76},   {QStringLiteral("clear"), 71},
            {QStringLiteral("tab"), 48},        {QStringLiteral("iso_left_tab"), 48},
            {QStringLiteral("space"), 49},      {QStringLiteral("backspace"), 51},
            {QStringLiteral("esc"), 53},        {QStringLiteral("escape"), 53},
            {QStringLiteral("capslock"), 57},   {QStringLiteral("caps_lock"), 57},
            {QStringLiteral("home"), 115},      {QStringLiteral("pgup"), 116},
            {QStringLiteral("page_up"), 116},   {QStringLiteral("prior"), 116},
            {QStringLiteral("del"), 117},       {QStringLiteral("delete"), 117},
            {QStringLiteral("end"), 119},       {QStringLiteral("pgdown"), 121},
            {QStringLiteral("page_down"), 121}, {QStringLiteral("next"), 121},
            {QStringLiteral("left"), 123},      {QStringLiteral("right"), 124},
            {QStringLiteral("down"), 125},      {QStringLiteral("up"), 126},
        };
        const qint64 functionKeys[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                       103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
        for (int index = 0; index < 20; ++index)
            table.insert(QStringLiteral("f%1").arg(index + 1), functionKeys[index]);
        return table;
    }();
    return keys;
}

// X keysym names of printable keys that GTK writes in full.
const QHash<QString, QString>& keysymCharacters() {
    static const QHash<QString, QString> characters{
        {QStringLiteral("plus"), QStringLiteral("+")},
        {QStringLiteral("minus"), QStringLiteral("-")},
        {QStringLiteral("equal"), QStringLiteral("=")},
        {QStringLiteral("comma"), QStringLiteral(",")},
        {QStringLiteral("period"), QStringLiteral(".")},
        {QStringLiteral("slash"), QStringLiteral("/")},
        {QStringLiteral("backslash"), QStringLiteral("\\")},
        {QStringLiteral("semicolon"), QStringLiteral(";")},
        {QStringLiteral("colon"), QStringLiteral(":")},
        {QStringLiteral("apostrophe"), QStringLiteral("'")},
        {QStringLiteral("quotedbl"), QStringLiteral("\"")},
        {QStringLiteral("grave"), QStringLiteral("`")},
        {QStringLiteral("asciitilde"), QStringLiteral("~")},
        {QStringLiteral("bracketleft"), QStringLiteral("[")},
        {QStringLiteral("bracketright"), QStringLiteral("]")},
        {QStringLiteral("braceleft"), QStringLiteral("{")},
        {QStringLiteral("braceright"), QStringLiteral("}")},
        {QStringLiteral("parenleft"), QStringLiteral("(")},
        {QStringLiteral("parenright"), QStringLiteral(")")},
        {QStringLiteral("less"), QStringLiteral("<")},
        {QStringLiteral("greater"), QStringLiteral(">")},
        {QStringLiteral("question"), QStringLiteral("?")},
        {QStringLiteral("exclam"), QStringLiteral("!")},
        {QStringLiteral("at"), QStringLiteral("@")},
        {QStringLiteral("numbersign"), QStringLiteral("#")},
        {QStringLiteral("dollar"), QStringLiteral("$")},
        {QStringLiteral("percent"), QStringLiteral("%")},
        {QStringLiteral("asciicircum"), QStringLiteral("^")},
        {QStringLiteral("ampersand"), QStringLiteral("&")},
        {QStringLiteral("asterisk"), QStringLiteral("*")},
        {QStringLiteral("underscore"), QStringLiteral("_")},
        {QStringLiteral("bar"), QStringLiteral("|")},
        {QStringLiteral("kp_add"), QStringLiteral("+")},
        {QStringLiteral("kp_subtract"), QStringLiteral("-")},
        {QStringLiteral("kp_multiply"), QStringLiteral("*")},
        {QStringLiteral("kp_divide"), QStringLiteral("/")},
    };
    return characters;
}

std::optional<AtSpiKeyBinding> makeBinding(const QString& key, const Modifiers& modifiers) {
    if (key.isEmpty())
        return std::nullopt;
    AtSpiKeyBinding binding;
    binding.modifiers = modifiers.flags();
    const QString lower = key.toLower();
    if (const auto named = namedKeys().constFind(lower); named != namedKeys().cend()) {
        binding.virtualKey = *named;
    } else if (const auto symbol = keysymCharacters().constFind(lower);
               key.size() > 1 && symbol != keysymCharacters().cend()) {
        binding.character = *symbol;
    } else {
        binding.character = key.size() == 1 ? key.toUpper() : key;
    }
    return binding;
}

// GTK: "<Primary><Shift>n".
std::optional<AtSpiKeyBinding> parseGtkAccelerator(const QString& accelerator) {
    Modifiers modifiers;
    qsizetype position = 0;
    while (position < accelerator.size() && accelerator.at(position) == QLatin1Char('<')) {
        const qsizetype close = accelerator.indexOf(QLatin1Char('>'), position);
        if (close < 0)
            return std::nullopt;
        const QString name = accelerator.mid(position + 1, close - position - 1);
        if (!addModifier(name, modifiers) &&
            name.compare(QLatin1String("release"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        position = close + 1;
    }
    return makeBinding(accelerator.mid(position), modifiers);
}

// Qt: "Ctrl+Shift+N", "Ctrl++", "F5".
std::optional<AtSpiKeyBinding> parseQtSequence(const QString& sequence, const QString& title) {
    if (sequence.contains(QLatin1String(", ")))
        return std::nullopt; // several key presses in a row
    Modifiers modifiers;
    QString rest = sequence;
    for (;;) {
        const qsizetype plus = rest.indexOf(QLatin1Char('+'));
        if (plus <= 0 || plus == rest.size() - 1)
            break; // no modifier left; a lone "+" is the key itself
        const QString name = rest.left(plus);
        if (name.compare(QLatin1String("num"), Qt::CaseInsensitive) == 0) {
            rest = rest.mid(plus + 1);
            continue; // keypad flag: the key is the same
        }
        if (!addModifier(name, modifiers))
            break;
        rest = rest.mid(plus + 1);
    }
    if (rest.size() == 1 && rest.at(0).isLetterOrNumber() && modifiers.onlyOption() &&
        modifiers.count == 1 && title.contains(rest, Qt::CaseInsensitive))
        return std::nullopt; // the mnemonic Qt reports when there is no shortcut
    return makeBinding(rest, modifiers);
}

} // namespace

std::optional<AtSpiKeyBinding> AtSpiKeyBinding::parse(const QString& binding,
                                                      const QString& title) {
    const QString text = binding.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // GTK's three fields; a Qt binding holds a semicolon only as its key.
    const QStringList fields = text.split(QLatin1Char(';'));
    if (fields.size() == 3) {
        const QString accelerator = fields.at(2).trimmed();
        if (accelerator.isEmpty())
            return std::nullopt; // a mnemonic and its path only
        return parseGtkAccelerator(accelerator);
    }
    if (text.startsWith(QLatin1Char('<')))
        return parseGtkAccelerator(text);
    return parseQtSequence(text, title);
}

} // namespace corvane::platform::linux_impl
