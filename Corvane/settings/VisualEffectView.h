#pragma once

#include <QWidget>

namespace corvane {

/// The background of a small window's content: the text background colour,
/// drawn see-through when the desktop composites windows (the window must
/// then be translucent itself) and opaque otherwise. An emphasised view lets
/// less of what lies behind show through.
class VisualEffectView final : public QWidget {
    Q_OBJECT
public:
    /// `translucent`: the desktop composites windows.
    explicit VisualEffectView(bool translucent, QWidget* parent = nullptr);

    bool isTranslucent() const { return translucent_; }
    bool isEmphasized() const { return emphasized_; }
    void setEmphasized(bool emphasized);

    /// The colour the background is filled with.
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool translucent_;
    bool emphasized_ = false;
};

} // namespace corvane
