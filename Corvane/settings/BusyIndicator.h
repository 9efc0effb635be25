#pragma once

#include <QTimer>
#include <QWidget>

namespace corvane {

/// A small spinning wheel of twelve fading spokes, the desktop's usual "still
/// waiting" sign; a stretched progress bar reads as a control at this size.
/// It turns only while it is visible, so a hidden one costs no timer ticks.
class BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    /// The spoke drawn darkest, 0 to 11; advances once per tick.
    int step() const { return step_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace corvane
