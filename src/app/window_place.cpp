/*
 * Keeps the main window's rectangle and maximised flag in the "Window" section of the state file,
 * and puts them back on a later run. KeepWindowPlace writes five integers. RestoreWindowPlace
 * reads them and passes the rectangle with the current screens' geometries to RestoredPlace. That
 * function decides whether the kept place can still be seen and caps its size, so a window last
 * left on a screen that is now gone stays where Qt put it.
 */
#include "app/window_place.h"

#include "platform/state_file.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QString Section = QStringLiteral("Window");
const QString LeftKey = QStringLiteral("Left");
const QString TopKey = QStringLiteral("Top");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString MaximizedKey = QStringLiteral("Maximized");

// The band that must lie on one screen is 30 pixels tall and 100 wide, or the window's whole width
// when it is narrower than that.
constexpr int GripHeight = 30;
constexpr int GripWidth = 100;

} // namespace

std::optional<QRect> RestoredPlace(const QRect& rect, const QList<QRect>& screens) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    const QRect grip(rect.left(), rect.top(), rect.width(), GripHeight);
    for (const QRect& screen : screens) {
        const QRect seen = grip & screen;
        // The band must lie fully within one screen's height and be wide enough there. On screen
        // (0,0,1920,1080), rect (1900,0,400,300) leaves a band of (1900,0,20,30): only 20 wide, so
        // it is refused. Rect (-50,10,800,600) leaves (0,10,750,30), so it is accepted. A top edge
        // less than 30 pixels above a screen's bottom fails, because the band's height is cut.
        if (seen.height() == GripHeight && seen.width() >= std::min(GripWidth, rect.width()))
            return QRect(rect.topLeft(), rect.size().boundedTo(screen.size()));
    }
    return std::nullopt;
}

void KeepWindowPlace(const QWidget& window, const QString& programDir) {
    const bool maximized = window.isMaximized();
    // A maximised window's geometry is the whole screen, so its normal geometry is kept instead;
    // that is the place it returns to when un-maximised.
    const QRect rect = maximized ? window.normalGeometry() : window.geometry();
    StateFile state(programDir);
    state.WriteInteger(Section, LeftKey, rect.left());
    state.WriteInteger(Section, TopKey, rect.top());
    state.WriteInteger(Section, WidthKey, rect.width());
    state.WriteInteger(Section, HeightKey, rect.height());
    state.WriteInteger(Section, MaximizedKey, maximized ? 1 : 0);
}

void RestoreWindowPlace(QWidget& window, const QString& programDir) {
    const StateFile state(programDir);
    const std::optional<int> left = state.ReadInteger(Section, LeftKey);
    const std::optional<int> top = state.ReadInteger(Section, TopKey);
    const std::optional<int> width = state.ReadInteger(Section, WidthKey);
    const std::optional<int> height = state.ReadInteger(Section, HeightKey);
    // A place with any of its four numbers missing is not restored at all, not even partly.
    if (!left || !top || !width || !height)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const std::optional<QRect> place = RestoredPlace(QRect(*left, *top, *width, *height), screens);
    if (!place)
        return;
    // The window's own minimum size still holds against a smaller size kept.
    window.setGeometry(*place);
    // Maximising comes after setGeometry, so the kept rectangle becomes the place the window
    // returns to when un-maximised.
    if (state.ReadInteger(Section, MaximizedKey).value_or(0) != 0)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
