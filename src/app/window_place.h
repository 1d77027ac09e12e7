#pragma once
// The main window's size and place kept in the state file from one run to the next.
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

// Where a window kept at rect goes back to: there, no larger than the screen it is on, when it can
// be seen and taken by its top edge (a band along its top, as tall as a title bar and a little
// wide, lies wholly on one screen); nothing when it is off every screen.
std::optional<QRect> RestoredPlace(const QRect& rect, const QList<QRect>& screens);

// Notes the window's size and place (those it returns to from a maximised state) and whether it
// is maximised.
void KeepWindowPlace(const QWidget& window, const QString& programDir);
// Gives the window the size and place last kept; a place off every screen, or none kept, leaves
// the window where it is.
void RestoreWindowPlace(QWidget& window, const QString& programDir);
