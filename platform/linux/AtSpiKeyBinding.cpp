/*
 * Turns the key-binding text that an AT-SPI Action reports into a KeyShortcut. parse tells three
 * forms apart: ATK's semicolon-separated triple, whose third field is a GTK accelerator; a bare
 * GTK accelerator starting with '<'; and a Qt key-sequence string. Both parsers gather modifiers
 * through addModifier and end in makeShortcut, which maps the remaining key name through namedKeys
 * or keysymCharacters. Qt mnemonics that look like Alt shortcuts are dropped by checking the
 * item's title.
 */
#include "AtSpiKeyBinding.h"

#include <QHash>

namespace corvane::platform::linux_impl {
namespace {

// The modifiers of one binding, counted as they are read.
struct Modifiers {
    // held accumulates flags, so a repeated name adds nothing to it.
    Qt::KeyboardModifiers held;
    // count goes up for every name read, repeats included: "Alt+Alt+X" holds Alt with a count of
    // 2.
    int count = 0;
};

// Adds the modifier named `name` (Qt or GTK spelling); false when it is none.
bool addModifier(QStringView name, Modifiers& modifiers) {
    static const QHash<QString, Qt::KeyboardModifier> known{
        {QStringLiteral("ctrl"), Qt::ControlModifier},
        {QStringLiteral("control"), Qt::ControlModifier},
        {QStringLiteral("primary"), Qt::ControlModifier},
        {QStringLiteral("shift"), Qt::ShiftModifier},
        {QStringLiteral("alt"), Qt::AltModifier},
        {QStringLiteral("mod1"), Qt::AltModifier},
        {QStringLiteral("meta"), Qt::MetaModifier},
        {QStringLiteral("super"), Qt::MetaModifier},
        {QStringLiteral("hyper"), Qt::MetaModifier},
        {QStringLiteral("mod4"), Qt::MetaModifier},
    };
    // Lookup ignores case through toLower; for example, "Primary" and "Ctrl" both give Control.
    const auto found = known.constFind(name.toString().toLower());
    if (found == known.cend())
        return false;
    modifiers.held |= *found;
    ++modifiers.count;
    return true;
}

// Keys without a character, by their Qt and X keysym names (lower case).
const QHash<QString, Qt::Key>& namedKeys() {
    // Built once on first use; the loop adds "f1" to "f20", mapped onto consecutive Qt function
    // keys.
    static const QHash<QString, Qt::Key> keys = [] {
        QHash<QString, Qt::Key> table{
            {QStringLiteral("return"), Qt::Key_Return},
            {QStringLiteral("enter"), Qt::Key_Enter},
            {QStringLiteral("kp_enter"), Qt::Key_Enter},
            {QStringLiteral("clear"), Qt::Key_Clear},
            {QStringLiteral("tab"), Qt::Key_Tab},
            {QStringLiteral("iso_left_tab"), Qt::Key_Backtab},
            {QStringLiteral("backtab"), Qt::Key_Backtab},
            {QStringLiteral("space"), Qt::Key_Space},
            {QStringLiteral("backspace"), Qt::Key_Backspace},
            {QStringLiteral("esc"), Qt::Key_Escape},
            {QStringLiteral("escape"), Qt::Key_Escape},
            {QStringLiteral("capslock"), Qt::Key_CapsLock},
            {QStringLiteral("caps_lock"), Qt::Key_CapsLock},
            {QStringLiteral("home"), Qt::Key_Home},
            {QStringLiteral("pgup"), Qt::Key_PageUp},
            {QStringLiteral("page_up"), Qt::Key_PageUp},
            {QStringLiteral("prior"), Qt::Key_PageUp},
            {QStringLiteral("del"), Qt::Key_Delete},
            {QStringLiteral("delete"), Qt::Key_Delete},
            {QStringLiteral("end"), Qt::Key_End},
            {QStringLiteral("pgdown"), Qt::Key_PageDown},
            {QStringLiteral("page_down"), Qt::Key_PageDown},
            {QStringLiteral("next"), Qt::Key_PageDown},
            {QStringLiteral("left"), Qt::Key_Left},
            {QStringLiteral("right"), Qt::Key_Right},
            {QStringLiteral("down"), Qt::Key_Down},
            {QStringLiteral("up"), Qt::Key_Up},
        };
        for (int index = 0; index < 20; ++index)
            table.insert(QStringLiteral("f%1").arg(index + 1), Qt::Key(Qt::Key_F1 + index));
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

// Named keys are tried first, and keysym names only for keys longer than one character. A single
// character is upper-cased and any other name is kept as written, so "F5" gives Key_F5, "plus"
// gives "+" and "n" gives "N". An empty key, as in "<Control>" alone, gives nothing.
std::optional<KeyShortcut> makeShortcut(QStringView key, const Modifiers& modifiers) {
    if (key.isEmpty())
        return std::nullopt;
    KeyShortcut shortcut;
    shortcut.modifiers = modifiers.held;
    const QString lower = key.toString().toLower();
    if (const auto named = namedKeys().constFind(lower); named != namedKeys().cend()) {
        shortcut.key = *named;
    } else if (const auto symbol = keysymCharacters().constFind(lower);
               key.size() > 1 && symbol != keysymCharacters().cend()) {
        shortcut.character = *symbol;
    } else {
        shortcut.character = key.size() == 1 ? key.toString().toUpper() : key.toString();
    }
    return shortcut;
}

// GTK: "<Primary><Shift>n".
std::optional<KeyShortcut> parseGtkAccelerator(QStringView accelerator) {
    Modifiers modifiers;
    qsizetype position = 0;
    // Each leading "<...>" group must be a known modifier or "release", which is accepted and
    // ignored. An unclosed '<' or an unknown name rejects the whole binding. For example,
    // "<Primary><Shift>n" reads Control, then Shift, then the key "n", giving Ctrl+Shift+N.
    while (position < accelerator.size() && accelerator.at(position) == u'<') {
        const qsizetype close = accelerator.indexOf(u'>', position);
        if (close < 0)
            return std::nullopt;
        const QStringView name = accelerator.sliced(position + 1, close - position - 1);
        if (!addModifier(name, modifiers) &&
            name.compare(QLatin1String("release"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        position = close + 1;
    }
    return makeShortcut(accelerator.sliced(position), modifiers);
}

// Qt: "Ctrl+Shift+N", "Ctrl++", "F5". The text is scanned once from the front.
std::optional<KeyShortcut> parseQtSequence(QStringView sequence, QStringView title) {
    if (sequence.contains(QLatin1String(", ")))
        return std::nullopt; // several key presses in a row
    Modifiers modifiers;
    qsizetype start = 0;
    for (;;) {
        const qsizetype plus = sequence.indexOf(u'+', start);
        // For "Ctrl++": the first '+' at 4 gives the name "Ctrl" and start 5, then the next '+' is
        // at 5 == start, so the scan stops and the key is "+". A lone "+" stops at once, because
        // plus is 0 == start.
        if (plus <= start || plus == sequence.size() - 1)
            break; // no modifier left; a lone "+" is the key itself
        const QStringView name = sequence.sliced(start, plus - start);
        if (name.compare(QLatin1String("num"), Qt::CaseInsensitive) != 0 &&
            !addModifier(name, modifiers))
            break; // "Num" is the keypad flag: the key is the same
        start = plus + 1;
    }
    const QStringView key = sequence.sliced(start);
    // For example, "Alt+F" on an item titled "File" is dropped, while "Alt+F4", or "Alt+Q" on
    // "File", are kept as shortcuts.
    if (key.size() == 1 && key.at(0).isLetterOrNumber() && modifiers.held == Qt::AltModifier &&
        modifiers.count == 1 && title.contains(key, Qt::CaseInsensitive))
        return std::nullopt; // the mnemonic Qt reports when there is no shortcut
    return makeShortcut(key, modifiers);
}

} // namespace

std::optional<KeyShortcut> AtSpiKeyBinding::parse(QStringView binding, QStringView title) {
    // Over-long text is rejected before any trimming or splitting.
    if (binding.size() > maximumLength)
        return std::nullopt;
    const QStringView text = binding.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // ATK's three fields; a Qt binding holds a semicolon only as its key.
    const QList<QStringView> fields = text.split(u';');
    // For example, ";;<Control>s" uses only its third field and gives Ctrl+S, while "f;;" has an
    // empty third field and yields nothing.
    if (fields.size() == 3) {
        const QStringView accelerator = fields.at(2).trimmed();
        if (accelerator.isEmpty())
            return std::nullopt; // a mnemonic and its path only
        return parseGtkAccelerator(accelerator);
    }
    // A Qt binding whose key is a semicolon, such as "Ctrl+;", splits into two fields, so it does
    // not match the three-field form and reaches parseQtSequence.
    if (text.startsWith(u'<'))
        return parseGtkAccelerator(text);
    return parseQtSequence(text, title);
}

} // namespace corvane::platform::linux_impl
