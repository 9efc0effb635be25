#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

/// The pieces of the quick-start and tips pages.

/// "Welcome to Corvane" (large, thin) over "A command palette for your
/// browsers." (medium weight, secondary). Sizes are set so that the pages
/// keep their fixed size with the desktop's wider fonts.
QWidget* makeTutorialHeader(QWidget* parent);
/// A section heading, medium weight.
QLabel* makeTutorialSectionTitle(const QString& title, QWidget* parent);
/// One bulleted line whose text wraps and can be selected and copied; with
/// `markdown`, inline Markdown (bold) is drawn.
QWidget* makeListItem(const QString& text, QWidget* parent, bool markdown = false);
/// A right-aligned "Done" button that answers Return and runs `done`.
QWidget* makeDoneRow(QWidget* page, std::function<void()> done);

/// How far list lines reach left of the page's column, so their bullets hang.
inline constexpr int listItemHang = 13;
/// The page's padding on every edge.
inline constexpr int tutorialPadding = 20;

} // namespace corvane
