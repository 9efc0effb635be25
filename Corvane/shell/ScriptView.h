#pragma once

#include <QPlainTextEdit>

namespace corvane {

/// A read-only view of a script that hides nothing past its right edge: long
/// lines wrap (inside a word when they must), and a gutter numbers the
/// script's own lines, so a wrapped continuation, which gets no number, never
/// passes for a line of its own. A line that runs on after a long run of
/// spaces shows where it continues.
class ScriptView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ScriptView(const QString& script, QWidget* parent = nullptr);

    /// The width of the line-number gutter.
    int gutterWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Gutter;
    void paintGutter(QPaintEvent* event);
    void updateGutter(const QRect& rect, int dy);

    Gutter* gutter_;
};

} // namespace corvane
