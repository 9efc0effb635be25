/*
 * Maps the program's own symbol names onto glyph keys of the packed icon set through one fixed
 * lookup table. SymbolImages::recipe consults it first, before its single-character, icon-set and
 * framed rules, so a name listed here is never resolved any other way. A key returned here must
 * exist in the glyph file, or the name gives no image. Each key carries its style prefix, so the
 * outline and filled variants of one name are separate entries.
 */
#include "SymbolImages.h"

#include <QHash>

namespace corvane {

// Symbol names the program and its settings use, mapped onto glyphs of the icon
// set: "o:" is the outline style, "f:" the filled one. Names of the form
// "<x>.circle", "<x>.circle.fill" and "<x>.square.fill" need only <x> here;
// the compositor draws the frame. No brand logos: browsers get neutral glyphs.
std::optional<QString> symbolAlias(const QString& name) {
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe, so concurrent first lookups all see one fully built table. Lookups are exact
    // and case-sensitive: "Gear" or "gear " finds nothing here. Several names may share one key,
    // as "macwindow" and "menubar.rectangle" both do with "o:app-window". Some entries name a
    // framed form directly, such as "info.circle"; such a name takes the listed glyph as it
    // stands, with no frame drawn around it.
    static const QHash<QString, QString> table = {
        // Command bar rows and notices.
        {QStringLiteral("doc.on.doc"), QStringLiteral("o:copy")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("o:search")},
        {QStringLiteral("safari.fill"), QStringLiteral("f:compass")},
        {QStringLiteral("safari"), QStringLiteral("o:compass")},
        {QStringLiteral("globe"), QStringLiteral("o:globe")},
        {QStringLiteral("macwindow"), QStringLiteral("o:app-window")},
        {QStringLiteral("filemenu.and.selection"), QStringLiteral("o:list-details")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("o:rotate")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("o:rotate-clockwise")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("o:refresh")},
        {QStringLiteral("books.vertical"), QStringLiteral("o:books")},
        {QStringLiteral("pawprint"), QStringLiteral("f:paw")},
        {QStringLiteral("info.circle"), QStringLiteral("o:info-circle")},
        {QStringLiteral("info.circle.fill"), QStringLiteral("f:info-circle")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("o:exclamation-circle")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("f:exclamation-circle")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("o:alert-triangle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("f:alert-triangle")},
        {QStringLiteral("xmark"), QStringLiteral("o:x")},
        {QStringLiteral("xmark.circle"), QStringLiteral("o:circle-x")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("f:circle-x")},
        {QStringLiteral("checkmark"), QStringLiteral("o:check")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("o:circle-check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("f:circle-check")},
        {QStringLiteral("circle.fill"), QStringLiteral("f:circle")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("o:download")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("o:upload")},
        {QStringLiteral("questionmark"), QStringLiteral("o:question-mark")},
        {QStringLiteral("gear"), QStringLiteral("o:settings")},
        {QStringLiteral("command"), QStringLiteral("o:command")},
        {QStringLiteral("applescript"), QStringLiteral("o:script")},
        {QStringLiteral("applescript.fill"), QStringLiteral("f:file-code")},
        {QStringLiteral("menubar.rectangle"), QStringLiteral("o:app-window")},
        {QStringLiteral("keyboard"), QStringLiteral("o:keyboard")},
        {QStringLiteral("star"), QStringLiteral("o:star")},
        {QStringLiteral("star.fill"), QStringLiteral("f:star")},
        // Sidebar of the icon picker.
        {QStringLiteral("square.grid.2x2"), QStringLiteral("o:layout-grid")},
        {QStringLiteral("message"), QStringLiteral("o:message")},
        {QStringLiteral("cloud.sun"), QStringLiteral("o:sun-wind")},
        {QStringLiteral("map"), QStringLiteral("o:map")},
        {QStringLiteral("folder"), QStringLiteral("o:folder")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("o:device-desktop")},
        {QStringLiteral("camera"), QStringLiteral("o:camera")},
        {QStringLiteral("gamecontroller"), QStringLiteral("o:device-gamepad-2")},
        {QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("o:antenna")},
        {QStringLiteral("car.fill"), QStringLiteral("f:car")},
        {QStringLiteral("steeringwheel"), QStringLiteral("o:steering-wheel")},
        {QStringLiteral("figure.arms.open"), QStringLiteral("o:accessible")},
        {QStringLiteral("lock"), QStringLiteral("o:lock")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("o:user-circle")},
        {QStringLiteral("house"), QStringLiteral("o:home")},
        {QStringLiteral("figure.run"), QStringLiteral("o:run")},
        {QStringLiteral("leaf"), QStringLiteral("o:leaf")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("o:adjustments-horizontal")},
        {QStringLiteral("textformat"), QStringLiteral("o:typography")},
        {QStringLiteral("playpause"), QStringLiteral("o:player-play")},
        {QStringLiteral("cart"), QStringLiteral("o:shopping-cart")},
        {QStringLiteral("timer"), QStringLiteral("o:alarm")},
        {QStringLiteral("staroflife"), QStringLiteral("o:medical-cross")},
        {QStringLiteral("square.on.circle"), QStringLiteral("o:circle-square")},
        {QStringLiteral("arrow.right"), QStringLiteral("o:arrow-right")},
        {QStringLiteral("x.squareroot"), QStringLiteral("o:square-root")},
        // Toolbars and forms.
        {QStringLiteral("plus"), QStringLiteral("o:plus")},
        {QStringLiteral("minus"), QStringLiteral("o:minus")},
        {QStringLiteral("pencil"), QStringLiteral("o:pencil")},
        {QStringLiteral("paintpalette"), QStringLiteral("o:palette")},
    };
    // One lookup both tests for the name and yields its key, rather than contains followed by
    // value.
    const auto found = table.constFind(name);
    // An unlisted name returns none, which lets recipe go on to its other rules; an empty name
    // also ends here.
    if (found == table.constEnd())
        return std::nullopt;
    // Example: "doc.on.doc" returns "o:copy", and "star.fill" returns "f:star", the filled style.
    return *found;
}

} // namespace corvane
