/*
 * Maps each symbol category to its untranslated title and its sidebar symbol name through one
 * fixed table. Every lookup by category indexes that table by the enum's value, and the reverse
 * lookup scans it. Titles are translated at call time in the "glyphwell::Symbol" context, so
 * QT_TRANSLATE_NOOP only marks the strings for extraction.
 */
#include "Symbol.h"

#include <QCoreApplication>
#include <array>

namespace glyphwell::Symbol {

namespace {

// One table row. rawValue is both the translation source and the category part of the list file's
// name.
struct CategoryInfo {
    Category category;
    const char* rawValue;
    const char* symbolName;
};

// Raw values are translated in the context "glyphwell::Symbol".
constexpr std::array<CategoryInfo, 28> kCategories = {{
    {Category::All, QT_TRANSLATE_NOOP("glyphwell::Symbol", "All"), "square.grid.2x2"},
    {Category::Communication, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Communication"), "message"},
    {Category::Weather, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Weather"), "cloud.sun"},
    {Category::Maps, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Maps"), "map"},
    {Category::ObjectsTools, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Objects & Tools"), "folder"},
    {Category::Devices, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Devices"), "desktopcomputer"},
    {Category::CameraPhotos, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Camera & Photos"), "camera"},
    {Category::Gaming, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Gaming"), "gamecontroller"},
    {Category::Connectivity, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Connectivity"),
     "antenna.radiowaves.left.and.right"},
    {Category::Transportation, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Transportation"),
     "car.fill"},
    {Category::Automotive, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Automotive"), "steeringwheel"},
    {Category::Accessibility, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Accessibility"),
     "figure.arms.open"},
    {Category::PrivacySecurity, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Privacy & Security"),
     "lock"},
    {Category::Human, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Human"), "person.crop.circle"},
    {Category::Home, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Home"), "house"},
    {Category::Fitness, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Fitness"), "figure.run"},
    {Category::Nature, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Nature"), "leaf"},
    {Category::Editing, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Editing"), "slider.horizontal.3"},
    {Category::TextFormatting, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Text Formatting"),
     "textformat"},
    {Category::Media, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Media"), "playpause"},
    {Category::Keyboard, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Keyboard"), "command"},
    {Category::Commerce, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Commerce"), "cart"},
    {Category::Time, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Time"), "timer"},
    {Category::Health, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Health"), "staroflife"},
    {Category::Shapes, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Shapes"), "square.on.circle"},
    {Category::Arrows, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Arrows"), "arrow.right"},
    {Category::Indices, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Indices"), "a.circle"},
    {Category::Math, QT_TRANSLATE_NOOP("glyphwell::Symbol", "Math"), "x.squareroot"},
}};

// Indexes by the enum's underlying value, so kCategories must list the categories in declaration
// order. For example, Category::Math (value 27) reads entry 27, the last of the 28.
const CategoryInfo& info(Category category) {
    return kCategories[size_t(category)];
}

} // namespace

const QList<Category>& allCategories() {
    // Built once, on the first call, from the table, so it follows sidebar order. Function-local
    // static initialisation is thread-safe.
    static const QList<Category> all = [] {
        QList<Category> list;
        for (const auto& entry : kCategories)
            list.append(entry.category);
        return list;
    }();
    return all;
}

QString rawValue(Category category) {
    return QString::fromUtf8(info(category).rawValue);
}

// Scans all 28 entries with an exact, case-sensitive comparison, so "all" or " All" give none.
std::optional<Category> fromRawValue(const QString& text) {
    for (const auto& entry : kCategories) {
        if (text == QLatin1String(entry.rawValue))
            return entry.category;
    }
    return std::nullopt;
}

// Translates at each call, so a translator installed later takes effect. With no translation, Qt
// returns the raw value unchanged.
QString title(Category category) {
    return QCoreApplication::translate("glyphwell::Symbol", info(category).rawValue);
}

// The symbol names are ASCII table literals, read as Latin-1.
QString symbolName(Category category) {
    return QString::fromLatin1(info(category).symbolName);
}

} // namespace glyphwell::Symbol
