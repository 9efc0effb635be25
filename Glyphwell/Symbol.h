#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

/// The icon picker's data: symbol categories and the keyword table.
namespace glyphwell::Symbol {

/// The picker's symbol categories, in sidebar order.
enum class Category {
    All,
    Communication,
    Weather,
    Maps,
    ObjectsTools,
    Devices,
    CameraPhotos,
    Gaming,
    Connectivity,
    Transportation,
    Automotive,
    Accessibility,
    PrivacySecurity,
    Human,
    Home,
    Fitness,
    Nature,
    Editing,
    TextFormatting,
    Media,
    Keyboard,
    Commerce,
    Time,
    Health,
    Shapes,
    Arrows,
    Indices,
    Math,
};

/// The 28 categories in sidebar order.
const QList<Category>& allCategories();

/// The category's English title ("Objects & Tools"); also its list file's name.
QString rawValue(Category category);

/// The category whose raw value is exactly `text`; none for any other text.
std::optional<Category> fromRawValue(const QString& text);

/// The title shown in the sidebar: the raw value translated (unchanged
/// where no translation exists).
QString title(Category category);

/// The symbol the sidebar shows beside the category.
QString symbolName(Category category);

/// The keyword table: per symbol name, a first-choice (`basic`) and a
/// second-choice (`enhanced`) keyword text.
struct Keywords {
    QHash<QString, QString> basic;
    QHash<QString, QString> enhanced;
};

} // namespace glyphwell::Symbol
