#pragma once

#include "Blinkpost/NotificationWindowController.h"

#include <memory>

namespace corvane {

class SymbolImages;

/// The program's notice presenter: Blinkpost's panels, with each notice's
/// symbol drawn from the program's own symbol images (`symbols`, which must
/// outlive the presenter) in the icon's colour, light for the plain icon and
/// medium for the clickable one. A notice that comes again while it is up
/// says "This happened N times."; no notice covers the frames `keepClear`
/// gives (open confirmations), and the notices up when another window of the
/// program comes up are placed again to keep clear of them. `runAfter` and `stack` are the panels'
/// closing steps and live list (see `blinkpost::panelPresenter`).
blinkpost::Presenter makeNoticePresenter(const SymbolImages& symbols,
                                         std::function<QList<QRect>()> keepClear = {},
                                         blinkpost::RunAfter runAfter = {},
                                         std::shared_ptr<blinkpost::NoticeStack> stack = nullptr);

/// The frames of the install confirmations on screen, which notices keep clear of.
QList<QRect> openInstallConfirmations();

/// The image of one notice symbol as the presenter draws it, for the screens
/// of one and two device pixels per point; a null icon for an unknown name.
QIcon noticeSymbol(const SymbolImages& symbols, const blinkpost::NotificationIcon& icon,
                   blinkpost::NoticeSymbolWeight weight);

} // namespace corvane
